// Particle emitters under load: 20 looping emitters holding about 500 particles each, advanced one 60 Hz
// frame at a time. Reported per particle, beside a baseline that only moves and ages a plain array of the
// same size (no gravity, colour, compaction or emission), which is the floor any emitter update sits on.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"

namespace {

using namespace mh;

constexpr int kEmitters = 20;
constexpr float kFrame = 1.f / 60;

struct Scene {
    World world;
    std::vector<ParticleSystem*> emitters;

    explicit Scene(int particlesEach) {
        Random::InitState(42);
        for (int i = 0; i < kEmitters; ++i) {
            auto* ps = world.CreateEntity("Effect")->AddComponent<ParticleSystem>();
            ps->looping = true;
            ps->duration = 1;
            ps->startLifetime = {0.8f, 1.2f};
            ps->startSpeed = {1, 3};
            ps->startSize = {0.1f, 0.3f};
            ps->spreadAngle = 180;
            ps->gravityModifier = 0.2f;
            ps->maxParticles = particlesEach;
            ps->emissionRate = float(particlesEach) * 1.5f;  // keeps the cap full
            ps->velocityOverLifetimeMin = {-0.5f, -0.5f, 0};
            ps->velocityOverLifetimeMax = {0.5f, 0.5f, 0};
            ps->colorOverLifetime.colorKeys = {
                {0, {1, 1, 0.5f, 1}}, {0.5f, {1, 0.5f, 0, 1}}, {1, {1, 0, 0, 0}}};
            emitters.push_back(ps);
        }
        for (int f = 0; f < 120; ++f)  // two seconds to fill up
            Step();
    }
    void Step() {
        for (ParticleSystem* ps : emitters)
            ps->Simulate(kFrame);
    }
    size_t Count() const {
        size_t n = 0;
        for (const ParticleSystem* ps : emitters)
            n += ps->particleCount();
        return n;
    }
};

void PerParticle(benchmark::State& state, size_t particles) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(particles));
    state.counters["particles"] = double(particles);
    // Seconds per particle, printed with an SI prefix ("4.2n" is 4.2 ns).
    state.counters["per_particle"] =
        benchmark::Counter(double(state.iterations()) * double(particles),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmitterFrame(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    size_t particles = scene.Count();
    for (auto _ : state) {
        scene.Step();
        benchmark::ClobberMemory();
    }
    PerParticle(state, particles);
}
BENCHMARK(BM_EmitterFrame)->Arg(500)->Arg(2000);

// The floor: position and age of the same number of particles, nothing else.
void BM_BaselineMoveAndAge(benchmark::State& state) {
    struct Plain {
        Vector3 position, velocity;
        float age, lifetime;
    };
    std::vector<Plain> all(size_t(kEmitters * state.range(0)), Plain{{}, {1, 1, 0}, 0, 1e9f});
    for (auto _ : state) {
        for (Plain& p : all) {
            p.age += kFrame;
            p.position += p.velocity * kFrame;
        }
        benchmark::DoNotOptimize(all.data());
        benchmark::ClobberMemory();
    }
    PerParticle(state, all.size());
}
BENCHMARK(BM_BaselineMoveAndAge)->Arg(500)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
