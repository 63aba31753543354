/*
 * Passes a weapon kind's fields to a FieldVisitor under their data keys, then checks the numeric
 * ones against their lower limits.
 */
#include "combat/WeaponDetailsSO.h"

#include "audio/SoundEffectSO.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/WeaponShootEffectSO.h"

namespace mh {

void WeaponDetailsSO::Fields(FieldVisitor& v) {
    v("weaponName", weaponName);
    v("weaponSprite", weaponSprite);
    v("weaponShootPosition", weaponShootPosition);
    v("weaponCurrentAmmo", weaponCurrentAmmo);
    v("weaponShootEffect", weaponShootEffect);
    v("weaponFiringSoundEffect", weaponFiringSoundEffect);
    v("weaponReloadingSoundEffect", weaponReloadingSoundEffect);
    v("hasInfiniteAmmo", hasInfiniteAmmo);
    v("hasInfiniteClipCapacity", hasInfiniteClipCapacity);
    v("weaponClipAmmoCapacity", weaponClipAmmoCapacity);
    v("weaponAmmoCapacity", weaponAmmoCapacity);
    v("weaponFireRate", weaponFireRate);
    v("weaponPrechargeTime", weaponPrechargeTime);
    v("weaponReloadTime", weaponReloadTime);
    // The checks follow the visits so that they test the values the visitor has just handled. A
    // clip needs at least 1 because a reload fills it to this number, and 0 would end each reload
    // with nothing to fire. A reload time of 0 is allowed and completes at once.
    if (weaponClipAmmoCapacity < 1) v.ReportError("weaponClipAmmoCapacity", "must be 1 or more");
    if (weaponAmmoCapacity < 0) v.ReportError("weaponAmmoCapacity", "must be 0 or more");
    if (weaponFireRate < 0) v.ReportError("weaponFireRate", "must be 0 or more");
    if (weaponPrechargeTime < 0) v.ReportError("weaponPrechargeTime", "must be 0 or more");
    if (weaponReloadTime < 0) v.ReportError("weaponReloadTime", "must be 0 or more");
}

}  // namespace mh
