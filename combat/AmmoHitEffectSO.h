#pragma once
// A hit effect: the particle settings and the pooled template that shows them (empty: no effect). An
// ammunition names one in ammoHitEffect.

#include "combat/ParticleEffectDetails.h"

namespace mh {

class Prefab;

struct AmmoHitEffectSO : ParticleEffectDetails {
    const Prefab* ammoHitEffectPrefab = nullptr;

    void Fields(FieldVisitor& v);
};

}  // namespace mh
