#pragma once
// What a kind of weapon is: its look, where its shots leave, its sounds, its ammunition and its rates.
// One data asset per kind (assets/data/weapons/*.json); the carried instances are Weapon records.

#include <string>

#include "platform/render/Sprite.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

struct AmmoDetailsSO;
struct WeaponShootEffectSO;
struct SoundEffectSO;

struct WeaponDetailsSO : DataAsset {
    std::string weaponName;
    // Drawn in the hand; its physics outline shapes the weapon's collider.
    const Sprite* weaponSprite = nullptr;
    // Local position of the shoot point inside the hand-held weapon: ammunition starts there.
    Vector3 weaponShootPosition;
    // What it fires; none: its shots spawn nothing.
    const AmmoDetailsSO* weaponCurrentAmmo = nullptr;
    // May be empty: no muzzle effect.
    const WeaponShootEffectSO* weaponShootEffect = nullptr;
    const SoundEffectSO* weaponFiringSoundEffect = nullptr;
    const SoundEffectSO* weaponReloadingSoundEffect = nullptr;
    bool hasInfiniteAmmo = false;
    // Shots never count down any ammunition.
    bool hasInfiniteClipCapacity = false;
    int weaponClipAmmoCapacity = 6;
    // Both the most and the starting total, the clip included.
    int weaponAmmoCapacity = 100;
    // Seconds of cool-down after each shot.
    float weaponFireRate = 0.2f;
    // Seconds the trigger must be held before a shot.
    float weaponPrechargeTime = 0;
    float weaponReloadTime = 0;

    void Fields(FieldVisitor& v);
};

}  // namespace mh
