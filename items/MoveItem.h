#pragma once
// A prop that can be pushed: crates, and the table once it has tipped over. It stays inside its room: a
// push that brings its box to the room's edge (a doorway's gap, say) puts it back where it stood at the
// previous update. While it is being pushed it has the room rebuild the cells it covers, so enemies path
// around it, and it scrapes (moveSoundEffect) every tenth frame it slides, never twice in one frame.
//
// The room finds it in moveableItemsList and marks the cells under its BoxCollider2D; when it is
// destroyed, or its prop breaks (RemoveFromRoom), the room forgets it and frees those cells.
//
// The template carries a BoxCollider2D and a dynamic Rigidbody2D (a high drag keeps it from sailing on).
// The prop must be created inside a room entity (it is placed there by the room's template).

#include <cstdint>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class BoxCollider2D;
class InstantiatedRoom;
class Rigidbody2D;
struct SoundEffectSO;

class MoveItem : public Component {
public:
    // Authored.
    const SoundEffectSO* moveSoundEffect = nullptr;
    // Found on the entity when created.
    BoxCollider2D* boxCollider = nullptr;
    Rigidbody2D* physicsBody = nullptr;
    Weak<InstantiatedRoom> instantiatedRoom;
    Vector3 previousPosition{};

    // Below this speed on both axes the prop counts as standing still.
    static constexpr float movingSpeed = 0.001f;
    // The scrape plays on frames whose number is a multiple of this.
    static constexpr uint64_t soundFrameInterval = 10;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;
    void OnCollisionStay(const Collision2D& collision) override;

    // One update of a push: back inside the room, the room's cells refreshed, the scrape.
    void UpdateObstacles();
    // Leaves the room's movable list for good and frees its cells.
    void RemoveFromRoom();

private:
    void ConfineItemToRoomBounds();

    uint64_t soundFrame_ = 0;
    bool inRoom_ = false;
};

}  // namespace mh
