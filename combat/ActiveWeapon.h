#pragma once
// The weapon in an armed entity's hand. It holds the one Weapon record in use, draws that weapon's
// sprite, shapes the weapon's outline collider to it and puts the shoot point where the weapon's muzzle
// is. Firing, reloading, the muzzle effect, the aim and the displays all read the record it holds.
//
// The hand-held arrangement is authored in the entity's template: the drawer, the collider (may be
// empty), the shoot point and the effect point.

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Entity;
class PolygonCollider2D;
class SetActiveWeaponEvent;
class SpriteRenderer;
class Weapon;
struct AmmoDetailsSO;
struct SetActiveWeaponEventArgs;

class ActiveWeapon : public Component {
public:
    SpriteRenderer* weaponSpriteRenderer = nullptr;
    PolygonCollider2D* weaponPolygonCollider2D = nullptr;
    Entity* weaponShootPosition = nullptr;
    Entity* weaponEffectPosition = nullptr;
    SetActiveWeaponEvent* setWeaponEvent = nullptr;
    // None until the first set-active-weapon request.
    Weapon* currentWeapon = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    Weapon* GetCurrentWeapon() const { return currentWeapon; }
    const AmmoDetailsSO* GetCurrentAmmo() const;
    // World positions of the shoot and effect points (the entity's own position when one is missing).
    Vector3 GetShootPosition() const;
    Vector3 GetShootEffectPosition() const;
    void RemoveCurrentWeapon() { currentWeapon = nullptr; }

private:
    void SetActiveWeaponEvent_OnSetActiveWeapon(SetActiveWeaponEvent& event,
                                                const SetActiveWeaponEventArgs& args);
    void SetWeapon(Weapon* weapon);
};

}  // namespace mh
