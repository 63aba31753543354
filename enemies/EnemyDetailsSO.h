#pragma once
// One kind of enemy (assets/data/enemies/*.json): the object template it is made from, how it chases, how
// it appears, its only weapon and the rhythm of its bursts, its starting health in each dungeon level, and
// the hit immunity and health bar its Health reads. The spawner creates enemyPrefab and hands the details
// to the Enemy on it.

#include <string>
#include <vector>

#include "dungeon/DungeonLevelSO.h"
#include "platform/render/Material.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Prefab.h"

namespace mh {

struct SoundEffectSO;
struct WeaponDetailsSO;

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
    // The sprites' material once materialized.
    const Material* enemyStandardMaterial = nullptr;
    // Seconds the materialize effect lasts.
    float enemyMaterializeTime = 0.f;
    // The dissolve shader of the materialize effect ("Sprites/Materialize").
    std::string enemyMaterializeShader;
    // The glow of the materialize effect; its channels may exceed 1.
    Color enemyMaterializeColor;
    // The enemy's only weapon; none: it aims but never fires.
    const WeaponDetailsSO* enemyWeapon = nullptr;
    // Seconds: the pause between bursts and the length of a burst, each drawn from min to max.
    float firingIntervalMin = 0.1f;
    float firingIntervalMax = 1.f;
    float firingDurationMin = 1.f;
    float firingDurationMax = 2.f;
    // Fires only when a ray from the shoot point reaches the player first.
    bool firingLineOfSightRequired = false;
    std::vector<EnemyHealthDetails> enemyHealthDetailsArray;
    bool isImmuneAfterHit = false;
    float hitImmunityTime = 0.f;
    bool isHealthBarDisplayed = false;
    // Played when the enemy is killed; may be empty.
    const SoundEffectSO* enemyDeathSoundEffect = nullptr;

    void Fields(FieldVisitor& v);

    // The starting health in that level: the first entry for that very level, else
    // Settings::defaultEnemyHealth.
    int GetStartingHealth(const DungeonLevelSO* dungeonLevel) const;

    // Authoring findings the loader cannot see on its own (it reports wrong types and missing assets):
    // no template, a materialize time or shader missing, interval or duration ranges upside down, a
    // level listed twice. One line each, naming the field.
    std::vector<std::string> Problems() const;
};

}  // namespace mh
