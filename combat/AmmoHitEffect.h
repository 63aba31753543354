#pragma once
// The effect where a piece of ammunition strikes, on a pooled effect entity. The piece takes one from the
// pool at its position, sets it from its ammunition's hit effect asset and switches it on, which plays
// the emitter. It stays on until the pool hands it out again.

#include "platform/runtime/Component.h"

namespace mh {

class ParticleSystem;
struct AmmoHitEffectSO;

class AmmoHitEffect : public Component {
public:
    ParticleSystem* ammoHitEffectParticleSystem = nullptr;

    void OnCreate() override;

    void SetHitEffect(const AmmoHitEffectSO& ammoHitEffect);
};

}  // namespace mh
