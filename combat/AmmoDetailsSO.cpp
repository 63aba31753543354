/*
 * Lists the data fields of an ammunition asset for a visitor and then checks them against each
 * other. Problems are reported under the field's name, so an author can find the entry to correct.
 */
#include "combat/AmmoDetailsSO.h"

#include "combat/AmmoHitEffectSO.h"
#include "platform/render/Material.h"
#include "platform/runtime/Prefab.h"

namespace mh {

void AmmoDetailsSO::Fields(FieldVisitor& v) {
    v("ammoName", ammoName);
    v("isPlayerAmmo", isPlayerAmmo);
    v("ammoSprite", ammoSprite);
    v("ammoPrefabArray", ammoPrefabArray);
    v("ammoMaterial", ammoMaterial);
    v("ammoChargeTime", ammoChargeTime);
    v("ammoChargeMaterial", ammoChargeMaterial);
    v("ammoHitEffect", ammoHitEffect);
    v("ammoDamage", ammoDamage);
    v("ammoSpeedMin", ammoSpeedMin);
    v("ammoSpeedMax", ammoSpeedMax);
    v("ammoRange", ammoRange);
    v("ammoRotationSpeed", ammoRotationSpeed);
    v("ammoSpreadMin", ammoSpreadMin);
    v("ammoSpreadMax", ammoSpreadMax);
    v("ammoSpawnAmountMin", ammoSpawnAmountMin);
    v("ammoSpawnAmountMax", ammoSpawnAmountMax);
    v("ammoSpawnIntervalMin", ammoSpawnIntervalMin);
    v("ammoSpawnIntervalMax", ammoSpawnIntervalMax);
    v("isAmmoTrail", isAmmoTrail);
    v("ammoTrailTime", ammoTrailTime);
    v("ammoTrailMaterial", ammoTrailMaterial);
    v("ammoTrailStartWidth", ammoTrailStartWidth);
    v("ammoTrailEndWidth", ammoTrailEndWidth);

    // The checks wait until both ends of each range have been visited. Equal ends pass, which is
    // how a fixed value is written: a speed of 20 to 20 is valid.
    if (ammoSpeedMin > ammoSpeedMax) v.ReportError("ammoSpeedMin", "must not be above ammoSpeedMax");
    if (ammoSpreadMin > ammoSpreadMax) v.ReportError("ammoSpreadMin", "must not be above ammoSpreadMax");
    if (ammoSpawnAmountMin > ammoSpawnAmountMax)
        v.ReportError("ammoSpawnAmountMin", "must not be above ammoSpawnAmountMax");
    if (ammoSpawnIntervalMin > ammoSpawnIntervalMax)
        v.ReportError("ammoSpawnIntervalMin", "must not be above ammoSpawnIntervalMax");
    // Only the lower ends need this test, since the order checks above already hold the upper ends
    // at or above them. An amount of -1 to 3 is reported here, 0 to 3 is accepted.
    if (ammoSpawnAmountMin < 0) v.ReportError("ammoSpawnAmountMin", "must be 0 or more");
    if (ammoSpawnIntervalMin < 0) v.ReportError("ammoSpawnIntervalMin", "must be 0 or more");
    // Indices in the message count from 0. An empty list has no entries to report and passes.
    for (size_t i = 0; i < ammoPrefabArray.size(); ++i)
        if (!ammoPrefabArray[i])
            v.ReportError("ammoPrefabArray", "entry " + std::to_string(i) + " names no template");
}

}  // namespace mh
