/*
 * Reads and checks a set of particle settings, then copies them into an emitter. VisitSettings
 * passes the fields to the visitor and reports values out of range; ApplyTo writes them over the
 * emitter's own and leaves this object unchanged, so the same settings can serve many emitters.
 */
#include "combat/ParticleEffectDetails.h"

namespace mh {

void ParticleEffectDetails::VisitSettings(FieldVisitor& v) {
    v("colorGradient", colorGradient);
    v("duration", duration);
    v("startParticleSize", startParticleSize);
    v("startParticleSpeed", startParticleSpeed);
    v("startLifetime", startLifetime);
    v("maxParticleNumber", maxParticleNumber);
    v("emissionRate", emissionRate);
    v("burstParticleNumber", burstParticleNumber);
    v("effectGravity", effectGravity);
    v("sprite", sprite);
    v("velocityOverLifetimeMin", velocityOverLifetimeMin);
    v("velocityOverLifetimeMax", velocityOverLifetimeMax);
    // The checks follow the visits so that they judge what the visitor left in the fields. They
    // only report: a bad value stays where it is.
    if (duration <= 0) v.ReportError("duration", "must be greater than 0");
    if (maxParticleNumber < 0) v.ReportError("maxParticleNumber", "must be 0 or more");
    if (emissionRate < 0) v.ReportError("emissionRate", "must be 0 or more");
    if (burstParticleNumber < 0) v.ReportError("burstParticleNumber", "must be 0 or more");
    // One axis is enough: a minimum of (0, 2, 0) against a maximum of (1, 1, 1) is reported
    // because of y. Equal bounds pass.
    if (velocityOverLifetimeMin.x > velocityOverLifetimeMax.x ||
        velocityOverLifetimeMin.y > velocityOverLifetimeMax.y ||
        velocityOverLifetimeMin.z > velocityOverLifetimeMax.z)
        v.ReportError("velocityOverLifetimeMin", "must not be above velocityOverLifetimeMax on any axis");
}

void ParticleEffectDetails::ApplyTo(ParticleSystem& emitter) const {
    // Assigning into the emitter's own lists keeps their storage, so reusing an effect allocates nothing.
    emitter.colorOverLifetime.colorKeys.assign(colorGradient.colorKeys.begin(),
                                               colorGradient.colorKeys.end());

    emitter.duration = duration;
    emitter.startSize = ParticleRange::Constant(startParticleSize);
    emitter.startSpeed = ParticleRange::Constant(startParticleSpeed);
    emitter.startLifetime = ParticleRange::Constant(startLifetime);
    emitter.gravityModifier = effectGravity;
    emitter.maxParticles = maxParticleNumber;

    // The burst comes on top of the steady rate: the default settings give 20 particles at once
    // and about 50 more over 0.5 s.
    emitter.burst = ParticleBurst{.time = 0, .count = burstParticleNumber};
    emitter.emissionRate = float(emissionRate);

    emitter.SetSprite(sprite);

    emitter.velocityOverLifetimeMin = velocityOverLifetimeMin;
    emitter.velocityOverLifetimeMax = velocityOverLifetimeMax;
}

}  // namespace mh
