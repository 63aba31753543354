#pragma once
// One kind of enemy. Only the fields that are plain data are here so far; the weapon and the materialize
// shader join them with the combat and effects work.

#include <string>
#include <vector>

#include "dungeon/DungeonLevelSO.h"
#include "platform/render/Material.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Prefab.h"

namespace mh {

// Starting health of an enemy in one dungeon level.
struct EnemyHealthDetails {
    const DungeonLevelSO* dungeonLevel = nullptr;
    int enemyHealthAmount = 0;

    void Fields(FieldVisitor& v) {
        v("dungeonLevel", dungeonLevel);
        v("enemyHealthAmount", enemyHealthAmount);
    }
};

struct EnemyDetailsSO : DataAsset {
    // Not read by the game logic.
    std::string enemyName;
    const Prefab* enemyPrefab = nullptr;
    // World units: the enemy starts chasing once the player comes closer.
    float chaseDistance = 50.f;
    const Material* enemyStandardMaterial = nullptr;
    float enemyMaterializeTime = 0.f;
    Color enemyMaterializeColor;
    // Seconds: the pause between bursts and the length of a burst.
    float firingIntervalMin = 0.1f;
    float firingIntervalMax = 1.f;
    float firingDurationMin = 1.f;
    float firingDurationMax = 2.f;
    bool firingLineOfSightRequired = false;
    std::vector<EnemyHealthDetails> enemyHealthDetailsArray;
    bool isImmuneAfterHit = false;
    float hitImmunityTime = 0.f;
    bool isHealthBarDisplayed = false;

    void Fields(FieldVisitor& v) {
        v("enemyName", enemyName);
        v("enemyPrefab", enemyPrefab);
        v("chaseDistance", chaseDistance);
        v("enemyStandardMaterial", enemyStandardMaterial);
        v("enemyMaterializeTime", enemyMaterializeTime);
        v("enemyMaterializeColor", enemyMaterializeColor);
        v("firingIntervalMin", firingIntervalMin);
        v("firingIntervalMax", firingIntervalMax);
        v("firingDurationMin", firingDurationMin);
        v("firingDurationMax", firingDurationMax);
        v("firingLineOfSightRequired", firingLineOfSightRequired);
        v("enemyHealthDetailsArray", enemyHealthDetailsArray);
        v("isImmuneAfterHit", isImmuneAfterHit);
        v("hitImmunityTime", hitImmunityTime);
        v("isHealthBarDisplayed", isHealthBarDisplayed);
    }
};

}  // namespace mh
