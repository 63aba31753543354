/*
 * Finds the entity's particle emitter on creation, then configures and turns it for a shot.
 */
#include "combat/WeaponShootEffect.h"

#include "combat/WeaponShootEffectSO.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Entity.h"

namespace mh {

void WeaponShootEffect::OnCreate() {
    shootEffectParticleSystem = GetComponent<ParticleSystem>();
}

void WeaponShootEffect::SetShootEffect(const WeaponShootEffectSO& shootEffect, float aimAngle) {
    // Without an emitter nothing happens, and the rotation stays unchanged.
    if (!shootEffectParticleSystem) return;
    shootEffect.ApplyTo(*shootEffectParticleSystem);
    transform().SetRotation(aimAngle);
}

}  // namespace mh
