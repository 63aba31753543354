/*
 * Gathers the player entity's components in one place and links its health, weapons and
 * destruction. Initialize takes a character's details, builds the starting weapons through
 * AddWeaponToPlayer and then sets the health. While enabled, it listens for health changes and
 * raises the destroyed event when health runs out.
 */
#include "player/Player.h"

#include "combat/ActiveWeapon.h"
#include "combat/Health.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/AimWeaponEvent.h"
#include "core/DestroyedEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/HealthEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/WeaponFiredEvent.h"
#include "core/WeaponReloadedEvent.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "player/PlayerControl.h"
#include "player/PlayerDetailsSO.h"

namespace mh {

// Other components read these references, and they may be null where the entity lacks the part.
// healthEvent must be found before OnEnable, which subscribes through it.
void Player::OnCreate() {
    healthEvent = GetComponent<HealthEvent>();
    health = GetComponent<Health>();
    destroyedEvent = GetComponent<DestroyedEvent>();
    playerControl = GetComponent<PlayerControl>();
    movementByVelocityEvent = GetComponent<MovementByVelocityEvent>();
    movementToPositionEvent = GetComponent<MovementToPositionEvent>();
    idleEvent = GetComponent<IdleEvent>();
    aimWeaponEvent = GetComponent<AimWeaponEvent>();
    fireWeaponEvent = GetComponent<FireWeaponEvent>();
    setActiveWeaponEvent = GetComponent<SetActiveWeaponEvent>();
    activeWeapon = GetComponent<ActiveWeapon>();
    weaponFiredEvent = GetComponent<WeaponFiredEvent>();
    reloadWeaponEvent = GetComponent<ReloadWeaponEvent>();
    weaponReloadedEvent = GetComponent<WeaponReloadedEvent>();
    spriteDrawer = GetComponent<SpriteRenderer>();
    animator = GetComponent<Animator>();
}

void Player::OnEnable() {
    if (healthEvent) healthEvent->OnHealthChanged.Subscribe(this, &Player::HealthEvent_OnHealthChanged);
}

void Player::OnDisable() {
    if (healthEvent) healthEvent->OnHealthChanged.Unsubscribe(this, &Player::HealthEvent_OnHealthChanged);
}

// Null details leave the player with an empty weapon list and its health untouched.
void Player::Initialize(const PlayerDetailsSO* details) {
    playerDetails = details;
    weaponList.clear();
    if (!details) return;
    for (const WeaponDetailsSO* weaponDetails : details->startingWeaponList)
        AddWeaponToPlayer(weaponDetails);
    // Also the maximum health.
    if (health) health->SetStartingHealth(details->playerHealthAmount);
}

// weapons_ holds the Weapon objects while weaponList and the return value point into it, so its
// elements must keep their addresses as it grows. Null details add nothing and return null.
Weapon* Player::AddWeaponToPlayer(const WeaponDetailsSO* weaponDetails) {
    if (!weaponDetails) return nullptr;
    Weapon& weapon = weapons_.emplace_back(Weapon::Create(*weaponDetails));
    weaponList.push_back(&weapon);
    // Positions count from 1, because the size is taken after the weapon is added: the first
    // weapon gets 1.
    weapon.weaponListPosition = int(weaponList.size());
    // Raised last, so listeners receive a weapon that is already listed and numbered. Each added
    // weapon is requested as the active one, so after Initialize the last starting weapon was
    // requested last.
    if (setActiveWeaponEvent) setActiveWeaponEvent->CallSetActiveWeaponEvent(&weapon);
    return &weapon;
}

// Compares asset pointers, so two assets with equal contents count as different weapons.
bool Player::IsWeaponHeldByPlayer(const WeaponDetailsSO* weaponDetails) const {
    for (const Weapon* weapon : weaponList)
        if (weapon->weaponDetails == weaponDetails) return true;
    return false;
}

Vector3 Player::GetPlayerPosition() const {
    return transform().position();
}

void Player::HealthEvent_OnHealthChanged(HealthEvent& /*healthEvent*/, const HealthEventArgs& args) {
    // Exactly zero counts as dead, as does damage that overshoots below it.
    if (args.healthAmount <= 0 && destroyedEvent) destroyedEvent->CallDestroyedEvent(true, 0);
}

}  // namespace mh
