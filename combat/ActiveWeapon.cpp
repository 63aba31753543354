/*
 * Keeps an entity's drawn weapon in step with set-active-weapon events. While the component is
 * enabled, the record in an event goes through SetWeapon, which stores it and hands its sprite,
 * outline and muzzle offset to the authored parts. The getters read the stored record and those
 * parts afresh on each call, so callers see a switch at once.
 */
#include "combat/ActiveWeapon.h"

#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/SetActiveWeaponEvent.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void ActiveWeapon::Fields(FieldVisitor& v) {
    v("weaponSpriteRenderer", weaponSpriteRenderer);
    v("weaponPolygonCollider2D", weaponPolygonCollider2D);
    v("weaponShootPosition", weaponShootPosition);
    v("weaponEffectPosition", weaponEffectPosition);
}

void ActiveWeapon::OnCreate() {
    setWeaponEvent = GetComponent<SetActiveWeaponEvent>();
}

void ActiveWeapon::OnEnable() {
    if (setWeaponEvent)
        setWeaponEvent->OnSetActiveWeapon.Subscribe(this,
                                                    &ActiveWeapon::SetActiveWeaponEvent_OnSetActiveWeapon);
}

// Removes the same object and method pair that OnEnable added, so re-enabling the component does
// not leave it subscribed twice.
void ActiveWeapon::OnDisable() {
    if (setWeaponEvent)
        setWeaponEvent->OnSetActiveWeapon.Unsubscribe(this,
                                                      &ActiveWeapon::SetActiveWeaponEvent_OnSetActiveWeapon);
}

void ActiveWeapon::SetActiveWeaponEvent_OnSetActiveWeapon(SetActiveWeaponEvent& /*event*/,
                                                          const SetActiveWeaponEventArgs& args) {
    SetWeapon(args.weapon);
}

// A null weapon, or one without details, clears the sprite but leaves the shoot point where the
// previous weapon put it.
void ActiveWeapon::SetWeapon(Weapon* weapon) {
    currentWeapon = weapon;
    const WeaponDetailsSO* details = weapon ? weapon->weaponDetails : nullptr;
    if (weaponSpriteRenderer) weaponSpriteRenderer->sprite = details ? details->weaponSprite : nullptr;
    // The collider follows the drawn weapon, so what reaches into a door's trigger is what is seen.
    if (weaponPolygonCollider2D && weaponSpriteRenderer && weaponSpriteRenderer->sprite)
        weaponPolygonCollider2D->SetFromSprite(*weaponSpriteRenderer->sprite);
    // The offset is local, so the point keeps following its parent as that moves and turns.
    if (weaponShootPosition && details)
        weaponShootPosition->transform().SetLocalPosition(details->weaponShootPosition);
}

const AmmoDetailsSO* ActiveWeapon::GetCurrentAmmo() const {
    return currentWeapon && currentWeapon->weaponDetails ? currentWeapon->weaponDetails->weaponCurrentAmmo
                                                         : nullptr;
}

// Falls back to the entity's own position, so a shot still has an origin when the template names
// no point.
Vector3 ActiveWeapon::GetShootPosition() const {
    return weaponShootPosition ? weaponShootPosition->transform().position() : transform().position();
}

Vector3 ActiveWeapon::GetShootEffectPosition() const {
    return weaponEffectPosition ? weaponEffectPosition->transform().position() : transform().position();
}

}  // namespace mh
