#pragma once
// A muzzle effect: the particle settings and the pooled template that shows them (empty: no effect).
// A weapon names one in weaponShootEffect.

#include "combat/ParticleEffectDetails.h"

namespace mh {

class Prefab;

struct WeaponShootEffectSO : ParticleEffectDetails {
    const Prefab* weaponShootEffectPrefab = nullptr;

    void Fields(FieldVisitor& v);
};

}  // namespace mh
