#pragma once
// One carried weapon: which kind it is and its own ammunition and reload progress. The record is shared
// by reference between the player's weapon list, the weapon in hand, event arguments and the displays, so
// ammunition spent through the one in hand shows everywhere. No behaviour of its own.

namespace mh {

struct WeaponDetailsSO;

class Weapon {
public:
    const WeaponDetailsSO* weaponDetails = nullptr;
    // 1-based place in the player's weapon list; 0 for an enemy's weapon.
    int weaponListPosition = 0;
    // Seconds of the reload in progress; kept across switches, so an interrupted reload resumes.
    float weaponReloadTimer = 0;
    int weaponClipRemainingAmmo = 0;
    // Everything left, the clip's shots included.
    int weaponRemainingAmmo = 0;
    bool isWeaponReloading = false;

    // A fresh weapon of that kind: a full clip, the full total, not reloading.
    static Weapon Create(const WeaponDetailsSO& weaponDetails);
};

}  // namespace mh
