#pragma once
// The hub of the player entity: the chosen character, the weapons carried, and every channel and
// component of the entity, so that the game manager, enemies, chests and displays reach the player
// through one component. It makes the starting weapons, adds weapons picked up later and turns a health
// of zero into the entity's destroyed event.
//
// The template must carry every sibling listed below, a sprite drawer and an animator.

#include <deque>
#include <vector>

#include "combat/Weapon.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class ActiveWeapon;
class AimWeaponEvent;
class Animator;
class DestroyedEvent;
class FireWeaponEvent;
class Health;
class HealthEvent;
class IdleEvent;
class MovementByVelocityEvent;
class MovementToPositionEvent;
class PlayerControl;
class ReloadWeaponEvent;
class SetActiveWeaponEvent;
class SpriteRenderer;
class WeaponFiredEvent;
class WeaponReloadedEvent;
struct HealthEventArgs;
struct PlayerDetailsSO;
struct WeaponDetailsSO;

class Player : public Component {
public:
    const PlayerDetailsSO* playerDetails = nullptr;
    HealthEvent* healthEvent = nullptr;
    Health* health = nullptr;
    DestroyedEvent* destroyedEvent = nullptr;
    PlayerControl* playerControl = nullptr;
    MovementByVelocityEvent* movementByVelocityEvent = nullptr;
    MovementToPositionEvent* movementToPositionEvent = nullptr;
    IdleEvent* idleEvent = nullptr;
    AimWeaponEvent* aimWeaponEvent = nullptr;
    FireWeaponEvent* fireWeaponEvent = nullptr;
    SetActiveWeaponEvent* setActiveWeaponEvent = nullptr;
    ActiveWeapon* activeWeapon = nullptr;
    WeaponFiredEvent* weaponFiredEvent = nullptr;
    ReloadWeaponEvent* reloadWeaponEvent = nullptr;
    WeaponReloadedEvent* weaponReloadedEvent = nullptr;
    SpriteRenderer* spriteDrawer = nullptr;
    Animator* animator = nullptr;
    // Place k (from 1) holds the weapon numbered k. Only appended to, and reordered by the control's
    // current-weapon-to-the-front; weapons are never removed.
    std::vector<Weapon*> weaponList;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called once by the game manager right after it made the entity from the character's template:
    // the starting weapons in list order (each becomes active as it is added) and the starting health.
    void Initialize(const PlayerDetailsSO* playerDetails);
    // A new weapon of that kind at the end of the list, made active at once. No check for one already
    // carried: callers ask IsWeaponHeldByPlayer first.
    Weapon* AddWeaponToPlayer(const WeaponDetailsSO* weaponDetails);
    bool IsWeaponHeldByPlayer(const WeaponDetailsSO* weaponDetails) const;
    Vector3 GetPlayerPosition() const;

private:
    void HealthEvent_OnHealthChanged(HealthEvent& healthEvent, const HealthEventArgs& args);

    // The records themselves: the list, the weapon in hand, event arguments and displays share them by
    // address for the life of the player, so they live here and never move.
    std::deque<Weapon> weapons_;
};

}  // namespace mh
