#pragma once
// Turns the hand-held weapon towards the aim and mirrors it across its long axis when aiming to the
// left, so it is never drawn upside down. The player and the enemies carry it.

#include "platform/runtime/Component.h"

namespace mh {

class AimWeaponEvent;
class Entity;
enum class AimDirection;
struct AimWeaponEventArgs;

class AimWeapon : public Component {
public:
    // Authored: the child about which the weapon turns.
    Entity* weaponRotationPointTransform = nullptr;
    AimWeaponEvent* aimWeaponEvent = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void AimWeaponEvent_OnWeaponAim(AimWeaponEvent& event, const AimWeaponEventArgs& args);
    void Aim(AimDirection aimDirection, float aimAngle);
};

}  // namespace mh
