/*
 * Runs a particle emitter from its settings to the list of live particles. Each Update calls
 * Simulate, which ages, moves and drops the existing particles and then lets RunCycle work out how
 * many new ones the elapsed time owes; Emit caps that number and EmitOne fills in each particle.
 * Two flags carry the state: emitting_ ends with Stop or a one-shot cycle, while playing_ lasts
 * until the final particle is gone. Play resets the cycle clock, the burst and the emission debt
 * together.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/Material.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"

namespace mh {

namespace {

constexpr float kGravity = 9.81f;

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Constant ranges draw nothing, so an emitter with fixed settings leaves the game's random sequence alone.
float Draw(ParticleRange r) {
    return r.min < r.max ? Random::Range(RandomStream::Particles, r.min, r.max) : r.min;
}
float Draw(float min, float max) {
    return min < max ? Random::Range(RandomStream::Particles, min, max) : min;
}

}  // namespace

void ParticleRange::Visit(FieldVisitor& v, std::string_view name) {
    if (!v.Has(name)) return;
    constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    // NaN marks the slots the visitor did not fill, which tells one number from two: [3] gives min
    // = max = 3.
    float values[2] = {kUnset, kUnset};
    v.VisitNumbers(name, values, 1, 2);
    if (std::isnan(values[0])) return;  // the visitor has said what was wrong
    min = values[0];
    max = std::isnan(values[1]) ? values[0] : values[1];
    if (min > max) v.ReportError(name, "the first value (minimum) must not exceed the second (maximum)");
}

// Needs the keys in time order, which Fields provides. With keys at 0.2 and 0.6, t = 0.3 blends a
// quarter of the way from the first to the second.
Color ColorGradient::Evaluate(float t) const {
    if (colorKeys.empty()) return Color::White();
    if (t <= colorKeys.front().time) return colorKeys.front().color;
    for (size_t i = 1; i < colorKeys.size(); ++i) {
        const GradientColorKey& b = colorKeys[i];
        if (t <= b.time) {
            const GradientColorKey& a = colorKeys[i - 1];
            float span = b.time - a.time;
            return span > 0 ? Color::Lerp(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    return colorKeys.back().color;
}

void ColorGradient::Fields(FieldVisitor& v) {
    v("colorKeys", colorKeys);
    // The stable sort keeps keys of equal time in their authored order, so such a pair makes a
    // hard step from the first colour to the second.
    std::stable_sort(colorKeys.begin(), colorKeys.end(),
                     [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v("duration", duration);
    v("looping", looping);
    startLifetime.Visit(v, "startLifetime");
    startSize.Visit(v, "startSize");
    startSpeed.Visit(v, "startSpeed");
    startRotation.Visit(v, "startRotation");
    v("startColor", startColor);
    v("gravityModifier", gravityModifier);
    v("maxParticles", maxParticles);
    v("emissionRate", emissionRate);
    v("burst", burst);
    v("spreadAngle", spreadAngle);
    v("colorOverLifetime", colorOverLifetime);
    v("sprites", sprites);
    v("material", material);
    v("velocityOverLifetimeMin", velocityOverLifetimeMin);
    v("velocityOverLifetimeMax", velocityOverLifetimeMax);
    v("playOnAwake", playOnAwake);
    v("deactivateWhenFinished", deactivateWhenFinished);
    v("sortingLayerName", sortingLayerName);
    v("sortingOrder", sortingOrder);
    if (duration <= 0) v.ReportError("duration", "must be greater than 0");
    if (maxParticles < 0) v.ReportError("maxParticles", "must be 0 or more");
    if (emissionRate < 0) v.ReportError("emissionRate", "must be 0 or more");
    if (burst.count < 0) v.ReportError("burst", "count must be 0 or more");
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // A pooled effect is switched off between uses; it must not come back with the last use's particles.
    playing_ = false;
    emitting_ = false;
    particles_.clear();
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Play() {
    // Playing while still emitting changes nothing; the cycle restarts only after emission has
    // stopped.
    if (isEmitting()) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    burstDone_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::Stop() {
    // playing_ stays set so that Simulate can notice the last death and finish the effect.
    emitting_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::SetSprite(const Sprite* sprite) {
    if (sprites.empty())
        sprites.push_back(sprite);
    else
        sprites[0] = sprite;
}

const Sprite* ParticleSystem::SpriteFor(const Particle& particle) const {
    if (sprites.empty()) return nullptr;
    size_t n = sprites.size();
    // Four sprites at half the lifetime give index 2. At age 1 the product is 4, which the next
    // line brings back to the last sprite, 3.
    auto i = size_t(std::clamp(particle.NormalizedAge(), 0.f, 1.f) * float(n));
    return sprites[std::min(i, n - 1)];
}

void ParticleSystem::Simulate(float dt) {
    Vector3 gravityStep{0, -kGravity * gravityModifier * dt, 0};
    // Survivors are moved down over the dead in place, so they keep their order and the vector is
    // shrunk once after the loop.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so gravity already counts in the same step.
        p.velocity += gravityStep;
        p.position += (p.velocity + p.velocityOverLifetime) * dt;
        p.color = Multiply(p.startColor, colorOverLifetime.Evaluate(p.NormalizedAge()));
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.resize(kept);

    // Emission comes after the movement pass, so new particles appear at the emitter with age 0
    // and first move in the next step.
    if (isEmitting()) RunCycle(dt);

    if (playing_ && !emitting_ && particles_.empty()) {
        playing_ = false;
        if (deactivateWhenFinished) entity().SetActive(false);
    }
}

void ParticleSystem::RunCycle(float dt) {
    if (duration <= 0) {  // nothing sensible to repeat: one burst, then stop
        if (!burstDone_) Emit(burst.count);
        burstDone_ = true;
        emitting_ = false;
        return;
    }
    // The frame may run past the end of the cycle (and, looping, into the next ones); each piece counts
    // the rate for its own length only, so a cycle never emits more than its duration's worth.
    float left = std::max(dt, 0.f);
    for (;;) {
        float room = duration - cycleTime_;
        float step = std::min(left, room);
        // At the end the clock is set to duration itself, because a rounded sum could fall just
        // short and miss the end-of-cycle test below.
        cycleTime_ = step < room ? cycleTime_ + step : duration;
        left -= step;
        if (!burstDone_ && burst.count > 0 && burst.time <= cycleTime_) {
            burstDone_ = true;
            Emit(burst.count);
        }
        emitDebt_ += double(emissionRate) * double(step);
        // The cycle clock is a sum of float frame times, a hair off the exact one; without the allowance a
        // particle due exactly at a frame (100/s for 0.5 s is 50) could slip to the next cycle or be lost.
        auto owed = int(std::floor(emitDebt_ + 1e-3));
        // The debt may drop slightly below zero here (0.9995 pays out 1 and leaves -0.0005), which
        // the next step makes up. It is paid even when Emit is at its cap, so refused particles
        // are not made later.
        emitDebt_ -= owed;
        Emit(owed);
        if (cycleTime_ < duration) return;
        if (!looping) {
            emitting_ = false;
            return;
        }
        // With duration 0.5 and a frame of 0.7 s, the first pass uses 0.5 and the second puts the
        // remaining 0.2 into the new cycle.
        cycleTime_ = 0;
        burstDone_ = false;
        // A frame ending exactly on the boundary leaves the new cycle's burst to the next step.
        if (left <= 0) return;
    }
}

void ParticleSystem::Emit(int count) {
    int room = maxParticles - int(particles_.size());
    // room is zero or negative when the list is at or over maxParticles, and then nothing is
    // emitted.
    count = std::min(count, room);
    if (count <= 0) return;
    Vector3 origin = transform().position();
    float rotation = transform().rotation();
    for (int i = 0; i < count; ++i)
        EmitOne(origin, rotation);
}

void ParticleSystem::EmitOne(Vector3 origin, float rotation) {
    Particle p;
    p.position = origin;
    // The order of the draws below is part of the result: moving one changes which random number
    // each property gets for a given seed.
    p.lifetime = Draw(startLifetime);
    p.startSize = p.size = Draw(startSize);
    float speed = Draw(startSpeed);
    // A rotation of 90 with a spread of 25 gives a direction between 65 and 115 degrees.
    float angle = (rotation + Draw(-spreadAngle, spreadAngle)) * math::kDegToRad;
    p.velocity = Vector3{std::cos(angle), std::sin(angle), 0} * speed;
    p.rotation = Draw(startRotation);
    p.velocityOverLifetime = {Draw(velocityOverLifetimeMin.x, velocityOverLifetimeMax.x),
                              Draw(velocityOverLifetimeMin.y, velocityOverLifetimeMax.y),
                              Draw(velocityOverLifetimeMin.z, velocityOverLifetimeMax.z)};
    p.startColor = startColor;
    // The colour is set here as well, because Simulate will not compute it until the next step.
    p.color = Multiply(startColor, colorOverLifetime.Evaluate(0));
    particles_.push_back(p);
}

}  // namespace mh
