/*
 * Listens to the entity's aim event while enabled and turns each request into a rotation and a
 * scale of the rotation point. OnCreate has to find the event before OnEnable subscribes to it;
 * when there is none, no aim arrives and the weapon stays as authored.
 */
#include "player/AimWeapon.h"

#include "core/AimWeaponEvent.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void AimWeapon::Fields(FieldVisitor& v) {
    v("weaponRotationPointTransform", weaponRotationPointTransform);
}

void AimWeapon::OnCreate() {
    aimWeaponEvent = GetComponent<AimWeaponEvent>();
}

void AimWeapon::OnEnable() {
    if (aimWeaponEvent) aimWeaponEvent->OnWeaponAim.Subscribe(this, &AimWeapon::AimWeaponEvent_OnWeaponAim);
}

void AimWeapon::OnDisable() {
    if (aimWeaponEvent) aimWeaponEvent->OnWeaponAim.Unsubscribe(this, &AimWeapon::AimWeaponEvent_OnWeaponAim);
}

void AimWeapon::AimWeaponEvent_OnWeaponAim(AimWeaponEvent& /*event*/, const AimWeaponEventArgs& args) {
    Aim(args.aimDirection, args.aimAngle);
}

void AimWeapon::Aim(AimDirection aimDirection, float aimAngle) {
    // The rotation point is authored data and may be unset; the aim is then ignored.
    if (!weaponRotationPointTransform) return;
    Transform& rotationPoint = weaponRotationPointTransform->transform();
    rotationPoint.SetRotation(aimAngle);
    // Both branches write the scale, so the flip from an earlier aim to the left is undone once
    // the aim turns back. Up and Down use the unflipped scale.
    switch (aimDirection) {
        case AimDirection::UpLeft:
        case AimDirection::Left:
            rotationPoint.SetLocalScale({1, -1, 0});
            break;
        case AimDirection::Up:
        case AimDirection::UpRight:
        case AimDirection::Right:
        case AimDirection::Down:
            rotationPoint.SetLocalScale({1, 1, 0});
            break;
    }
}

}  // namespace mh
