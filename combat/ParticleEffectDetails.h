#pragma once
// The settings a shoot or hit effect asset copies into a pooled particle emitter each time the effect is
// used, so one pooled template shows every effect of its kind. WeaponShootEffectSO and AmmoHitEffectSO
// are these settings plus the template they are shown on.

#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

struct ParticleEffectDetails : DataAsset {
    // Each particle's colour over its life; no keys: white.
    ColorGradient colorGradient;
    // Seconds of one emission cycle.
    float duration = 0.5f;
    float startParticleSize = 0.25f;
    float startParticleSpeed = 3;
    float startLifetime = 0.5f;
    int maxParticleNumber = 100;
    // Particles per second through the cycle.
    int emissionRate = 100;
    // Particles at once at the start of the cycle.
    int burstParticleNumber = 20;
    float effectGravity = -0.01f;
    const Sprite* sprite = nullptr;
    // Bounds per axis of the constant extra velocity each particle draws.
    Vector3 velocityOverLifetimeMin;
    Vector3 velocityOverLifetimeMax;

    // Copies the settings into the emitter: colour over lifetime, the main settings, one burst at the
    // start of the cycle, the particle picture (the first of the emitter's sheet) and the velocity range.
    void ApplyTo(ParticleSystem& emitter) const;

protected:
    void VisitSettings(FieldVisitor& v);
};

}  // namespace mh
