/*
 * Starts a carried weapon from its kind's details, which it keeps by pointer, so that asset has to
 * outlive the record.
 */
#include "combat/Weapon.h"

#include "combat/WeaponDetailsSO.h"

namespace mh {

Weapon Weapon::Create(const WeaponDetailsSO& weaponDetails) {
    Weapon weapon;
    weapon.weaponDetails = &weaponDetails;
    weapon.weaponReloadTimer = 0;
    weapon.weaponClipRemainingAmmo = weaponDetails.weaponClipAmmoCapacity;
    weapon.weaponRemainingAmmo = weaponDetails.weaponAmmoCapacity;
    weapon.isWeaponReloading = false;
    return weapon;
}

}  // namespace mh
