/*
 * Finds the emitter on its own entity and copies a hit effect's settings into it; without an
 * emitter, setting the effect does nothing.
 */
#include "combat/AmmoHitEffect.h"

#include "combat/AmmoHitEffectSO.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Entity.h"

namespace mh {

void AmmoHitEffect::OnCreate() {
    ammoHitEffectParticleSystem = GetComponent<ParticleSystem>();
}

void AmmoHitEffect::SetHitEffect(const AmmoHitEffectSO& ammoHitEffect) {
    if (ammoHitEffectParticleSystem) ammoHitEffect.ApplyTo(*ammoHitEffectParticleSystem);
}

}  // namespace mh
