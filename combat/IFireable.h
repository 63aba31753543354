#pragma once
// What a shot spawns: a single piece (Ammo) or a pattern of pieces (AmmoPattern). Firing takes one from
// the object pool, already placed at the muzzle, and launches it through InitialiseAmmo.

#include "platform/runtime/Math.h"

namespace mh {

class Entity;
struct AmmoDetailsSO;

class IFireable {
public:
    virtual ~IFireable() = default;

    // Arms and launches the piece or pattern and switches its entity on. The aim angles are degrees;
    // the weapon's aim vector decides which of the two the piece flies along (Settings::useAimAngleDistance).
    // overrideAmmoMovement is true for the pieces of a pattern: the pattern moves them.
    virtual void InitialiseAmmo(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                                float ammoSpeed, Vector3 weaponAimDirectionVector,
                                bool overrideAmmoMovement = false) = 0;
    virtual Entity& GetGameObject() = 0;
};

}  // namespace mh
