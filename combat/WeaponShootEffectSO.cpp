/*
 * Visits the inherited particle settings first, then the template showing them.
 */
#include "combat/WeaponShootEffectSO.h"

#include "platform/runtime/Prefab.h"

namespace mh {

void WeaponShootEffectSO::Fields(FieldVisitor& v) {
    VisitSettings(v);
    v("weaponShootEffectPrefab", weaponShootEffectPrefab);
}

}  // namespace mh
