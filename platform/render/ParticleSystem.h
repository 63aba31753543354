#pragma once
// A particle emitter. It simulates its particles in scaled game time (Update) and keeps them for the
// renderer to draw; the headless backend draws nothing and needs nothing more. Every random draw goes
// through the game's one Random source, so a run with the same seed emits the same particles.
//
// Particles live in world space: a particle keeps its path when the emitter moves after emitting it.
// New particles start at the emitter's world position and leave along its rotation (+x turned by the
// entity's world rotation), spread up to `spreadAngle` degrees either side, at a start speed drawn from
// `startSpeed`. Each also gets a constant extra velocity drawn per axis from velocityOverLifetimeMin … Max,
// and gravity (9.81 units/s² downwards times `gravityModifier`) bends its own velocity.
//
// One emission cycle lasts `duration` seconds: the burst fires when the cycle clock passes `burst.time`,
// and `emissionRate` particles per second come out all along. A looping emitter starts the next cycle
// (and burst) at once; a one-shot one stops emitting and stays playing until its last particle has died.
// Emission never exceeds `maxParticles` alive; the particles that would exceed it are not made.
//
// Authored (all optional):
//   { "duration": 0.5, "looping": false, "startLifetime": [0.4, 0.6], "startSize": [0.25],
//     "startSpeed": [3], "startRotation": [0, 360], "startColor": "#ffffffff", "gravityModifier": -0.01,
//     "maxParticles": 100, "emissionRate": 100, "burst": { "time": 0, "count": 20 }, "spreadAngle": 25,
//     "colorOverLifetime": { "colorKeys": [ { "time": 0, "color": "#ffff00" }, { "time": 1, "color": [1, 0,
//     0, 0] } ] }, "sprites": ["sprites/spark.json"], "velocityOverLifetimeMin": [0, 0, 0],
//     "velocityOverLifetimeMax": [0, 1, 0], "playOnAwake": true, "deactivateWhenFinished": false }
// A range is written [min, max], or [value] for a constant.

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

class Material;

// A value drawn per particle from min … max (both included).
struct ParticleRange {
    float min = 0, max = 0;

    static constexpr ParticleRange Constant(float v) { return {v, v}; }
    // The visitor reads these as a field value ([min, max] or [value]).
    void Visit(FieldVisitor& v, std::string_view name);
};

struct GradientColorKey {
    float time = 0;  // 0 … 1 of the particle's life
    Color color = Color::White();

    void Fields(FieldVisitor& v) {
        v("time", time);
        v("color", color);
    }
};

// Colours over 0 … 1; before the first key and after the last the end keys hold. No keys: white.
struct ColorGradient {
    std::vector<GradientColorKey> colorKeys;

    Color Evaluate(float t) const;
    void Fields(FieldVisitor& v);
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 0;   // 0: no burst

    void Fields(FieldVisitor& v) {
        v("time", time);
        v("count", count);
    }
};

struct Particle {
    Vector3 position;
    Vector3 velocity;              // start velocity, bent by gravity
    Vector3 velocityOverLifetime;  // the constant extra velocity drawn at birth
    float startSize = 1;
    float size = 1;
    Color startColor = Color::White();
    Color color = Color::White();  // startColor times the colour over lifetime, as of the last update
    float rotation = 0;            // degrees
    float age = 0;
    float lifetime = 1;

    Vector3 TotalVelocity() const { return velocity + velocityOverLifetime; }
    // 0 at birth, 1 at death.
    float NormalizedAge() const { return lifetime > 0 ? age / lifetime : 1.f; }
};

class ParticleSystem : public Component {
public:
    // --- Authored settings ---------------------------------------------------------------------------
    float duration = 5;
    bool looping = true;
    ParticleRange startLifetime = ParticleRange::Constant(5);
    ParticleRange startSize = ParticleRange::Constant(1);
    ParticleRange startSpeed = ParticleRange::Constant(5);
    ParticleRange startRotation = ParticleRange::Constant(0);
    Color startColor = Color::White();
    float gravityModifier = 0;
    int maxParticles = 1000;
    float emissionRate = 10;  // particles per second
    ParticleBurst burst;
    float spreadAngle = 25;  // degrees either side of the emitter's direction
    ColorGradient colorOverLifetime;
    // A sheet animation over each particle's life (one entry: a still picture).
    std::vector<const Sprite*> sprites;
    const Material* material = nullptr;
    Vector3 velocityOverLifetimeMin;
    Vector3 velocityOverLifetimeMax;
    bool playOnAwake = true;
    // Switch the entity off once a stopped emitter's last particle has died.
    bool deactivateWhenFinished = false;
    // Drawers sort by layer, then by order, like sprite drawers.
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // --- Control ---------------------------------------------------------------------------------------
    // Starts a new cycle from its beginning (the burst fires again). Particles already alive stay.
    void Play();
    // Stops emitting; particles already alive finish their lives.
    void Stop();
    // Removes every particle at once.
    void Clear();
    // Emitting, or stopped by the end of a one-shot cycle with particles still alive.
    bool isPlaying() const { return playing_ && (emitting_ || !particles_.empty()); }
    bool isEmitting() const { return playing_ && emitting_; }
    size_t particleCount() const { return particles_.size(); }
    // Seconds into the current cycle.
    float time() const { return cycleTime_; }
    // Makes count particles now (within maxParticles).
    void Emit(int count);
    // The first sprite of the sheet animation (the one shown when there is only one).
    void SetSprite(const Sprite* sprite);

    // --- For the renderer ------------------------------------------------------------------------------
    const std::vector<Particle>& particles() const { return particles_; }
    // The picture of the sheet animation for a particle's age; null without sprites.
    const Sprite* SpriteFor(const Particle& particle) const;

    // Advances emission and particles by dt seconds of game time: the work of one Update.
    void Simulate(float dt);

private:
    void EmitOne(Vector3 origin, float rotation);
    void RunCycle(float dt);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    bool burstDone_ = false;  // in this cycle
    double emitDebt_ = 0;     // fractions of a particle owed by the emission rate
};

}  // namespace mh
