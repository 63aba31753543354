/*
 * Runs a particle emitter frame by frame and checks how many particles live, how they move and are
 * coloured, and when the emitter counts as finished. Tests start from a quiet emitter, switch on a
 * burst, a rate or a range, and then compare the particle count with one worked out from the
 * elapsed time. New particles are born at age 0 in the frame that emits them, so their age lags
 * one frame behind the emitter's clock. Random values are pinned by constant ranges or by a seed
 * where the result must be exact.
 */
#include "platform/render/ParticleSystem.h"

#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Random.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

constexpr float kFrame = 0.05f;

class ParticleTest : public WorldTest {
protected:
    // An emitter that plays at once, with long-lived particles, no burst and no rate: each test turns on
    // what it looks at.
    ParticleSystem* Make() {
        // A lifetime of 100 s outlasts the time these tests run, so unless a test shortens it, the
        // particle count equals the number emitted so far.
        auto* ps = world.CreateEntity("Effect")->AddComponent<ParticleSystem>();
        ps->duration = 10;
        ps->looping = false;
        ps->startLifetime = ParticleRange::Constant(100);
        ps->emissionRate = 0;
        return ps;
    }
    void Frames(int n) { RunFrames(n, kFrame); }
};

TEST_F(ParticleTest, TheRateEmitsEvenlyOverTime) {
    ParticleSystem* ps = Make();
    ps->emissionRate = 20;  // one per 0.05 s frame
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 1u);
    Frames(19);
    EXPECT_EQ(ps->particleCount(), 20u);
    ps->emissionRate = 30;  // one and a half per frame: the halves add up
    // 4 frames at 1.5 particles add 6 to the 20 already there. Dropping the fraction in each frame
    // would give 24.
    Frames(4);
    EXPECT_EQ(ps->particleCount(), 26u);
}

TEST_F(ParticleTest, AOneShotCycleGivesItsBurstAndRateThenStopsEmitting) {
    ParticleSystem* ps = Make();
    ps->duration = 0.5f;
    ps->burst = {0, 20};
    ps->emissionRate = 100;
    // The rate gives 100 * 0.05 = 5 particles in this frame, on top of the 20 from the burst.
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 25u) << "the burst at 0 and a frame's worth of rate";
    Frames(19);  // a second in all
    EXPECT_EQ(ps->particleCount(), 70u) << "20 from the burst and 100/s for 0.5 s";
    // Emission ended with the cycle at 0.5 s, but the particles live for 100 s, so emitting and
    // playing differ from here on.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "playing while its particles live";
}

TEST_F(ParticleTest, ALoopingEmitterBurstsAgainEveryCycle) {
    ParticleSystem* ps = Make();
    ps->looping = true;
    ps->duration = 0.5f;
    // With a cycle of 0.5 s the bursts fall at 0.2 s and 0.7 s of total time, which is why the
    // count is 0 at 0.15 s, 10 at 0.25 s and 20 at 0.75 s.
    ps->burst = {0.2f, 10};
    Frames(3);  // 0.15 s
    EXPECT_EQ(ps->particleCount(), 0u);
    Frames(2);  // 0.25 s
    EXPECT_EQ(ps->particleCount(), 10u);
    Frames(10);  // 0.75 s: the second cycle has passed 0.2 s too
    EXPECT_EQ(ps->particleCount(), 20u);
    EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, NoMoreThanMaxParticlesLiveAtOnce) {
    ParticleSystem* ps = Make();
    ps->maxParticles = 50;
    ps->burst = {0, 40};
    ps->emissionRate = 1000;
    // The burst and the rate ask for 40 + 50 = 90 particles in this frame, and the limit cuts that
    // to 50. As none of them die, the later frames can't add more.
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 50u);
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 50u);
}

TEST_F(ParticleTest, ParticlesDieAfterTheirLifetime) {
    ParticleSystem* ps = Make();
    ps->duration = 0.1f;
    ps->startLifetime = {0.2f, 0.3f};
    ps->burst = {0, 30};
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 30u);
    for (const Particle& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 0.2f);
        EXPECT_LE(p.lifetime, 0.3f);
    }
    Frames(3);  // the oldest are 0.15 s old
    EXPECT_EQ(ps->particleCount(), 30u);
    Frames(4);  // 0.35 s: past every lifetime
    EXPECT_EQ(ps->particleCount(), 0u);
    // Both conditions for the end are met: the one-shot cycle of 0.1 s is over and no particle is
    // left.
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, ColourFollowsTheGradientOverEachLife) {
    ParticleSystem* ps = Make();
    ps->startLifetime = ParticleRange::Constant(1);
    ps->burst = {0, 1};
    ps->startColor = {1, 1, 1, 0.5f};
    ps->colorOverLifetime.colorKeys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    // The particle is born in this frame and still has age 0, so it shows the first key. The start
    // colour is multiplied in, which halves the alpha.
    RunFrames(1, 0.25f);
    ASSERT_EQ(ps->particleCount(), 1u);
    EXPECT_EQ(ps->particles()[0].color, (Color{1, 0, 0, 0.5f})) << "born with the first key";
    RunFrames(2, 0.25f);  // half its life
    // At half its life the colour lies midway between the red and the blue key, again with the
    // alpha halved.
    EXPECT_EQ(ps->particles()[0].color, (Color{0.5f, 0, 0.5f, 0.5f}));
}

TEST_F(ParticleTest, AGradientHoldsItsEndKeysAndBlendsBetweenKeys) {
    ColorGradient g;
    EXPECT_EQ(g.Evaluate(0.5f), Color::White());
    g.colorKeys = {{0.25f, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}, {0.75f, {0, 0, 1, 0}}};
    // 0.375 and 0.625 lie midway between two keys, so each channel is the mean of both, alpha
    // included: 1 and 0 give 0.5. Times 0 and 1 lie outside the keys and take the nearest one.
    struct Case {
        float t;
        Color c;
    } cases[] = {{0, {1, 0, 0, 1}},    {0.25f, {1, 0, 0, 1}},           {0.375f, {0.5f, 0.5f, 0, 1}},
                 {0.5f, {0, 1, 0, 1}}, {0.625f, {0, 0.5f, 0.5f, 0.5f}}, {1, {0, 0, 1, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(g.Evaluate(c.t), c.c) << "t = " << c.t;
}

TEST_F(ParticleTest, ParticlesLeaveAlongTheEmitterAndFallWithGravity) {
    ParticleSystem* ps = Make();
    ps->transform().SetPosition({3, 4, 0});
    ps->transform().SetRotation(90);
    // No spread, a constant speed and equal velocity limits take chance out of the path, so it can
    // be worked out exactly.
    ps->spreadAngle = 0;
    ps->startSpeed = ParticleRange::Constant(2);
    ps->velocityOverLifetimeMin = ps->velocityOverLifetimeMax = {1, 0, 0};
    ps->burst = {0, 1};
    RunFrames(1, 0.25f);
    ASSERT_EQ(ps->particleCount(), 1u);
    // This reference stays in use across frames, which is sound only while the list neither grows
    // nor shrinks: there is one burst, no rate, and the particle outlives the test.
    const Particle& p = ps->particles()[0];
    EXPECT_EQ(p.position, (Vector3{3, 4, 0})) << "born at the emitter";
    RunFrames(2, 0.25f);
    // After 0.5 s the start speed of 2 has moved it 1 unit up, because the emitter is turned by 90
    // degrees. The velocity over lifetime moved it 0.5 along x and is not turned with the emitter.
    EXPECT_NEAR(p.position.x, 3.5f, 1e-5f);
    EXPECT_NEAR(p.position.y, 5.0f, 1e-5f);

    // The emitter moving on leaves its particles where they are.
    ps->transform().SetPosition({0, 0, 0});
    ps->gravityModifier = 1;
    RunFrames(2, 0.25f);
    // Gravity changes the particle's own velocity, 2 - 4.905 = -2.905 after 0.5 s. The x part
    // comes from the velocity over lifetime, which TotalVelocity adds in.
    EXPECT_NEAR(p.velocity.y, 2 - 9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(p.TotalVelocity().x, 1, 1e-5f);
    EXPECT_GT(p.position.x, 3.9f);
}

TEST_F(ParticleTest, TheSameSeedEmitsTheSameParticles) {
    auto run = [this](uint64_t seed) {
        Random::InitState(seed);
        ParticleSystem* ps = Make();
        ps->startLifetime = {0.5f, 2};
        ps->startSize = {0.1f, 0.3f};
        ps->startSpeed = {1, 5};
        ps->startRotation = {0, 360};
        ps->spreadAngle = 180;
        ps->velocityOverLifetimeMin = {-1, -1, 0};
        ps->velocityOverLifetimeMax = {1, 1, 0};
        ps->burst = {0, 20};
        ps->emissionRate = 40;
        Frames(10);
        // Copied, because the system and its list are destroyed before the lambda returns.
        std::vector<Particle> out = ps->particles();
        Destroy(&ps->entity());
        // The old emitter has to be gone before the next run, or it would go on drawing from the
        // same random sequence.
        world.Flush();
        return out;
    };
    auto first = run(7), again = run(7), other = run(8);
    ASSERT_EQ(first.size(), again.size());
    ASSERT_FALSE(first.empty());
    bool allSame = true, anyDifferent = false;
    for (size_t i = 0; i < first.size(); ++i) {
        allSame &= first[i].position == again[i].position && first[i].lifetime == again[i].lifetime &&
                   first[i].size == again[i].size && first[i].rotation == again[i].rotation;
        // Runs with different seeds may differ in length, so the index is checked before other is
        // read.
        anyDifferent |= i < other.size() && !(first[i].position == other[i].position);
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent);
}

TEST_F(ParticleTest, StopClearAndPlay) {
    ParticleSystem* ps = Make();
    ps->burst = {0, 5};
    ps->emissionRate = 20;
    Frames(1);
    // 5 from the burst and 20 * 0.05 = 1 from the rate.
    ASSERT_EQ(ps->particleCount(), 6u);

    ps->Stop();
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 6u) << "no new particles; the old ones live on";
    EXPECT_TRUE(ps->isPlaying());
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0u);

    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 6u) << "a new cycle with its burst";

    // Switched off and on again (the pool reusing the effect): the old particles are gone, it plays anew.
    ps->entity().SetActive(false);
    // Switching off clears the particles at once; no frame has run in between.
    EXPECT_EQ(ps->particleCount(), 0u);
    ps->entity().SetActive(true);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 6u);
}

TEST_F(ParticleTest, AFinishedEmitterCanSwitchItsEntityOff) {
    ParticleSystem* ps = Make();
    ps->duration = 0.05f;
    ps->startLifetime = ParticleRange::Constant(0.1f);
    ps->burst = {0, 3};
    ps->deactivateWhenFinished = true;
    // After 2 frames the particles are 0.05 s old, half their lifetime, so the entity must still
    // be on. After 4 they would be 0.15 s old, past their end, and it must be off.
    Frames(2);
    EXPECT_TRUE(ps->entity().activeSelf());
    Frames(2);
    EXPECT_FALSE(ps->entity().activeSelf());
}

TEST_F(ParticleTest, AnEmitterIsAuthoredInATemplate) {
    // Written before the template that names it, so the sprite can be found when the template
    // loads.
    WriteAsset("sprites/spark.json", R"({ "texture": "baked/sprites/fx.png", "rect": [0, 0, 4, 4] })");
    WriteAsset("templates/Spark.json", R"({
      "name": "Spark", "active": false,
      "components": [ { "type": "ParticleSystem", "fields": {
        "duration": 0.5, "looping": false, "startLifetime": [0.4, 0.6], "startSize": [0.25], "startSpeed": [3],
        "gravityModifier": -0.01, "maxParticles": 100, "emissionRate": 100, "burst": { "time": 0, "count": 20 },
        "colorOverLifetime": { "colorKeys": [ { "time": 1, "color": "#00000000" }, { "time": 0, "color": "#ffffff" } ] },
        "sprites": ["sprites/spark.json"], "velocityOverLifetimeMin": [0, -1, 0], "velocityOverLifetimeMax": [0, 1, 0] } } ] })");
    const Prefab* prefab = Assets::Load<Prefab>("templates/Spark.json");
    ASSERT_NE(prefab, nullptr);
    auto* ps = world.Instantiate(*prefab)->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->startLifetime.min, 0.4f);
    EXPECT_EQ(ps->startLifetime.max, 0.6f);
    EXPECT_EQ(ps->startSize.max, 0.25f) << "one value is a constant";
    // The template lists the key for time 1 first, so white at time 0 shows that the keys were
    // sorted.
    EXPECT_EQ(ps->colorOverLifetime.Evaluate(0), Color::White()) << "keys are kept in time order";
    EXPECT_EQ(ps->particleCount(), 0u) << "an inactive effect does not play";

    ps->entity().SetActive(true);
    Frames(1);
    // The burst of 20 and 100 * 0.05 = 5 from the rate; the clock started when the entity was
    // switched on.
    ASSERT_EQ(ps->particleCount(), 25u);
    EXPECT_EQ(ps->SpriteFor(ps->particles()[0]), Assets::Load<Sprite>("sprites/spark.json"));
    // Checked before the bad template below, which logs an error on purpose.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    WriteAsset("templates/Bad.json", R"({ "name": "Bad",
      "components": [ { "type": "ParticleSystem", "fields": { "startLifetime": [2, 1] } } ] })");
    // A range whose minimum 2 exceeds its maximum 1 makes the whole template fail to load.
    EXPECT_EQ(Assets::Load<Prefab>("templates/Bad.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "startLifetime: the first value (minimum) must not exceed"));
}

}  // namespace
}  // namespace mh
