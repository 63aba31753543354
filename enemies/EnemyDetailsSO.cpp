/*
 * Names the fields of an enemy kind for a visitor, looks up its starting health by level and puts
 * authoring mistakes into words. The lookup and the check read the members as they stand and
 * change nothing. Problems only returns its findings, so acting on them is left to the caller.
 */
#include "enemies/EnemyDetailsSO.h"

#include <set>

#include "audio/SoundEffectSO.h"
#include "combat/WeaponDetailsSO.h"
#include "core/Settings.h"

namespace mh {

void EnemyDetailsSO::Fields(FieldVisitor& v) {
    // The visitor sees these strings and not the C++ names, so a member can be renamed freely
    // while a changed string no longer matches existing data.
    v("enemyName", enemyName);
    v("enemyPrefab", enemyPrefab);
    v("chaseDistance", chaseDistance);
    v("enemyStandardMaterial", enemyStandardMaterial);
    v("enemyMaterializeTime", enemyMaterializeTime);
    v("enemyMaterializeShader", enemyMaterializeShader);
    v("enemyMaterializeColor", enemyMaterializeColor);
    v("enemyWeapon", enemyWeapon);
    v("firingIntervalMin", firingIntervalMin);
    v("firingIntervalMax", firingIntervalMax);
    v("firingDurationMin", firingDurationMin);
    v("firingDurationMax", firingDurationMax);
    v("firingLineOfSightRequired", firingLineOfSightRequired);
    v("enemyHealthDetailsArray", enemyHealthDetailsArray);
    v("isImmuneAfterHit", isImmuneAfterHit);
    v("hitImmunityTime", hitImmunityTime);
    v("isHealthBarDisplayed", isHealthBarDisplayed);
    v("enemyDeathSoundEffect", enemyDeathSoundEffect);
}

int EnemyDetailsSO::GetStartingHealth(const DungeonLevelSO* dungeonLevel) const {
    // Levels are compared by address and the first match wins. The amount is returned as authored,
    // even 0, and a null level matches an entry that has no level.
    for (const EnemyHealthDetails& details : enemyHealthDetailsArray)
        if (details.dungeonLevel == dungeonLevel) return details.enemyHealthAmount;
    return Settings::defaultEnemyHealth;
}

std::vector<std::string> EnemyDetailsSO::Problems() const {
    std::vector<std::string> problems;
    if (!enemyPrefab) problems.push_back("enemyPrefab is missing: the enemy cannot be made");
    if (!enemyStandardMaterial) problems.push_back("enemyStandardMaterial is missing");
    // Written as a negated comparison so that NaN, which is not above 0 either, is reported as
    // well.
    if (!(enemyMaterializeTime > 0)) problems.push_back("enemyMaterializeTime must be above 0");
    if (enemyMaterializeShader.empty()) problems.push_back("enemyMaterializeShader is empty");
    if (!(chaseDistance > 0)) problems.push_back("chaseDistance must be above 0: the enemy never chases");
    // Equal ends pass and give a fixed pause: 0.5 to 0.5 is accepted, 1 to 0.5 is reported. A
    // range with both faults still gets one line.
    if (firingIntervalMin < 0 || firingIntervalMin > firingIntervalMax)
        problems.push_back("firingIntervalMin must be 0 or more and not above firingIntervalMax");
    if (firingDurationMin < 0 || firingDurationMin > firingDurationMax)
        problems.push_back("firingDurationMin must be 0 or more and not above firingDurationMax");
    if (isImmuneAfterHit && hitImmunityTime <= 0)
        problems.push_back("isImmuneAfterHit is set but hitImmunityTime is not above 0");
    std::set<const DungeonLevelSO*> levels;
    for (const EnemyHealthDetails& details : enemyHealthDetailsArray) {
        if (!details.dungeonLevel) {
            problems.push_back("enemyHealthDetailsArray has an entry without a dungeonLevel");
            // Without a level there is no path to name, and the checks below would dereference
            // null.
            continue;
        }
        if (details.enemyHealthAmount <= 0)
            problems.push_back("enemyHealthDetailsArray: the health for " + details.dungeonLevel->path +
                               " must be above 0");
        // insert reports false in second when the level is already in the set, so a level listed
        // three times gives two lines.
        if (!levels.insert(details.dungeonLevel).second)
            problems.push_back("enemyHealthDetailsArray lists " + details.dungeonLevel->path +
                               " more than once; only the first counts");
    }
    return problems;
}

}  // namespace mh
