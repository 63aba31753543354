/*
 * Visits the shared particle settings first, then the effect's pooled template.
 */
#include "combat/AmmoHitEffectSO.h"

#include "platform/runtime/Prefab.h"

namespace mh {

void AmmoHitEffectSO::Fields(FieldVisitor& v) {
    VisitSettings(v);
    v("ammoHitEffectPrefab", ammoHitEffectPrefab);
}

}  // namespace mh
