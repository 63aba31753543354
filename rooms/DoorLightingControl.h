#pragma once
// Fades a door's sprites in, once: when its room is lit (room lighting calls FadeInDoor) or when anything
// at all reaches into this component's own trigger first (an enemy walking up to a door of a room the
// player has not seen yet). Sits on the door entity or one of its descendants, with its own trigger, and
// fades every sprite drawer on its entity and the entity's ancestors.

#include <memory>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class Collider2D;
class Door;
class Material;
class SpriteRenderer;

class DoorLightingControl : public Component {
public:
    bool isLit = false;
    // The Door on this entity or its nearest ancestor.
    Door* door = nullptr;

    void OnCreate() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider2D& other) override;

    void FadeInDoor(Door* door);

private:
    Routine FadeInDoorRoutine(SpriteRenderer* spriteDrawer, std::shared_ptr<Material> material);
    void GiveLitMaterial(SpriteRenderer& spriteDrawer) const;

    // Drawers whose fade has not ended: a door that leaves the view mid-fade ends lit rather than stuck.
    std::vector<Weak<SpriteRenderer>> fading_;
};

}  // namespace mh
