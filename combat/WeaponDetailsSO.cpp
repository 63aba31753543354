#include "combat/WeaponDetailsSO.h"

#include "audio/SoundEffectSO.h"

namespace mh {

void WeaponDetailsSO::Fields(FieldVisitor& v) {
    v("weaponName", weaponName);
    v("weaponSprite", weaponSprite);
    v("weaponShootPosition", weaponShootPosition);
    v("weaponFiringSoundEffect", weaponFiringSoundEffect);
    v("weaponReloadingSoundEffect", weaponReloadingSoundEffect);
    v("hasInfiniteAmmo", hasInfiniteAmmo);
    v("hasInfiniteClipCapacity", hasInfiniteClipCapacity);
    v("weaponClipAmmoCapacity", weaponClipAmmoCapacity);
    v("weaponAmmoCapacity", weaponAmmoCapacity);
    v("weaponFireRate", weaponFireRate);
    v("weaponPrechargeTime", weaponPrechargeTime);
    v("weaponReloadTime", weaponReloadTime);
}

}  // namespace mh
