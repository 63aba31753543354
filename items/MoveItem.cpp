/*
 * Keeps a pushed prop inside its room and keeps the room's record of it current. Contact callbacks
 * drive one update: confine the position, have the room rebuild its movable obstacles, remember
 * the position, then perhaps play the scrape. Confining comes before remembering, because
 * previousPosition is where a push over the edge falls back to.
 */
#include "items/MoveItem.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

void MoveItem::Fields(FieldVisitor& v) {
    v("moveSoundEffect", moveSoundEffect);
}

void MoveItem::OnCreate() {
    boxCollider = GetComponent<BoxCollider2D>();
    physicsBody = GetComponent<Rigidbody2D>();
    previousPosition = transform().position();
    InstantiatedRoom* room = entity().GetComponentInParent<InstantiatedRoom>();
    instantiatedRoom = room;
    if (!room) {
        Log::Info("MoveItem on " + entity().name() + " stands in no room; nothing keeps it inside one");
        return;
    }
    room->moveableItemsList.push_back(Weak<Component>(this));
    inRoom_ = true;
}

void MoveItem::Start() {
    // The room places its props after making them: where the prop stands now is where it starts.
    previousPosition = transform().position();
}

void MoveItem::OnDestroy() {
    RemoveFromRoom();
}

void MoveItem::RemoveFromRoom() {
    // Both a breaking prop and OnDestroy call this; whichever comes second ends here.
    if (!inRoom_) return;
    inRoom_ = false;
    InstantiatedRoom* room = instantiatedRoom.Get();
    if (!room) return;  // the room goes too
    std::erase_if(room->moveableItemsList,
                  [this](const Weak<Component>& item) { return !item || item.Get() == this; });
    // Rebuilt only after the erase, so this prop no longer counts.
    room->UpdateMoveableObstacles();
}

void MoveItem::OnCollisionStay(const Collision2D&) {
    UpdateObstacles();
}

void MoveItem::UpdateObstacles() {
    ConfineItemToRoomBounds();
    // Once the prop has left the list a push still confines it, but asks for no rebuild.
    if (InstantiatedRoom* room = instantiatedRoom.Get(); room && inRoom_) room->UpdateMoveableObstacles();
    previousPosition = transform().position();

    if (!moveSoundEffect || !physicsBody) return;
    Vector2 velocity = physicsBody->velocity();
    // One axis above the limit is enough: (0.5, 0) scrapes, (0.0005, 0.0005) does not.
    if (std::abs(velocity.x) <= movingSpeed && std::abs(velocity.y) <= movingSpeed) return;
    uint64_t frame = Time::FrameCount();
    // Several contacts, and several physics steps, can fall in one frame: one scrape for all of them.
    if (frame % soundFrameInterval != 0 || frame == soundFrame_) return;
    soundFrame_ = frame;
    if (SoundEffectManager* sounds = SoundEffectManager::Instance()) sounds->PlaySoundEffect(moveSoundEffect);
}

void MoveItem::ConfineItemToRoomBounds() {
    InstantiatedRoom* room = instantiatedRoom.Get();
    if (!room || !boxCollider) return;
    Rect item = boxCollider->bounds();
    Rect bounds = room->roomColliderBounds;
    // Touching the edge already counts as out: a box whose right side is at 10 in a room ending at
    // 10 goes back. Both axes are restored, so it does not slide along the edge.
    if (item.x <= bounds.x || item.xMax() >= bounds.xMax() || item.y <= bounds.y ||
        item.yMax() >= bounds.yMax())
        transform().SetPosition(previousPosition);
}

}  // namespace mh
