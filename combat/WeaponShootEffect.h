#pragma once
// The muzzle effect on a pooled effect entity. Firing takes one from the pool at the weapon's effect point,
// sets it from the weapon's effect asset and the shot's aim, and switches it on, which plays the emitter.
// It stays on until the pool hands it out again.

#include "platform/runtime/Component.h"

namespace mh {

class ParticleSystem;
struct WeaponShootEffectSO;

class WeaponShootEffect : public Component {
public:
    ParticleSystem* shootEffectParticleSystem = nullptr;

    void OnCreate() override;

    // Copies the asset into the emitter and turns the entity to the aim (degrees), so the particles
    // leave along it.
    void SetShootEffect(const WeaponShootEffectSO& shootEffect, float aimAngle);
};

}  // namespace mh
