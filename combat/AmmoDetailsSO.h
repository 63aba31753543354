#pragma once
// What a kind of ammunition is: how each piece looks (sprite, charge and flight materials, trail), how a
// shot spreads and how many pieces it spawns, how fast and how far they fly, what they take from what
// they hit and which effect shows the hit. One data asset per kind (assets/data/ammo/*.json); a weapon
// names one in weaponCurrentAmmo.

#include <string>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

class Material;
class Prefab;
struct AmmoHitEffectSO;

struct AmmoDetailsSO : DataAsset {
    // For authors only.
    std::string ammoName;
    // Hits and pieces expiring in flight move the score multiplier.
    bool isPlayerAmmo = false;
    const Sprite* ammoSprite = nullptr;
    // A shot picks one per piece at random; each carries an Ammo or an AmmoPattern and has a pool.
    std::vector<const Prefab*> ammoPrefabArray;
    // Drawn with once charged.
    const Material* ammoMaterial = nullptr;
    // Seconds a piece waits at the muzzle, drawn with ammoChargeMaterial, before it moves.
    float ammoChargeTime = 0.1f;
    const Material* ammoChargeMaterial = nullptr;
    // May be empty: no effect where a piece hits.
    const AmmoHitEffectSO* ammoHitEffect = nullptr;
    int ammoDamage = 1;
    // Units per second, drawn per piece from min … max.
    float ammoSpeedMin = 20;
    float ammoSpeedMax = 20;
    // Units a piece or pattern flies before it is switched off.
    float ammoRange = 20;
    // Degrees per second a pattern turns about its own centre.
    float ammoRotationSpeed = 1;
    // Degrees off the aim, drawn per piece from min … max and turned to either side at random.
    float ammoSpreadMin = 0;
    float ammoSpreadMax = 0;
    // Pieces per shot, drawn per shot from min … max (both included).
    int ammoSpawnAmountMin = 1;
    int ammoSpawnAmountMax = 1;
    // Seconds between the pieces of one shot, drawn once per shot.
    float ammoSpawnIntervalMin = 0;
    float ammoSpawnIntervalMax = 0;
    bool isAmmoTrail = false;
    // Seconds a trail point lasts.
    float ammoTrailTime = 3;
    const Material* ammoTrailMaterial = nullptr;
    float ammoTrailStartWidth = 0;
    float ammoTrailEndWidth = 0;

    void Fields(FieldVisitor& v);
};

}  // namespace mh
