// Shoot and hit effects: the asset's settings copied into the pooled emitter, and the muzzle effect
// turned along the aim.

#include <gtest/gtest.h>

#include "CombatFixtures.h"
#include "combat/AmmoHitEffect.h"
#include "combat/AmmoHitEffectSO.h"
#include "combat/WeaponShootEffect.h"
#include "combat/WeaponShootEffectSO.h"
#include "core/PoolManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Entity.h"

namespace mh {
namespace {

// The pools are made in the constructor, after the base constructor has written their templates,
// so each test can call Reuse at once.
class EffectsTest : public test::CombatTest {
protected:
    EffectsTest() { MakeManagers(); }

    template <class T>
    T* Reuse(const char* templatePath) {
        // The cast gives null when the component handed out is not a T, so T has to match the
        // componentType that kManagers gives for this template. The tests switch the copy on
        // themselves once its settings are in.
        return dynamic_cast<T*>(
            PoolManager::Instance()->ReuseComponent(Template(templatePath), {0, 0, 0}, 0));
    }
};

// The asset names only its prefab, so the values checked below come without any setting in the
// JSON.
TEST_F(EffectsTest, AnEffectAssetWithItsDefaultsGivesOneHalfSecondCycleWithABurstAtItsStart) {
    WriteAsset("data/effects/testDefaults.json",
               R"({ "ammoHitEffectPrefab": "templates/testHitEffect.json" })");
    const auto* details = Assets::Load<AmmoHitEffectSO>("data/effects/testDefaults.json");
    ASSERT_NE(details, nullptr);
    auto* effect = Reuse<AmmoHitEffect>("templates/testHitEffect.json");
    ASSERT_NE(effect, nullptr);
    effect->SetHitEffect(*details);
    // A reference to the pooled emitter itself, so the particle count read at the end is the live
    // one.
    const ParticleSystem& emitter = *effect->ammoHitEffectParticleSystem;
    EXPECT_FLOAT_EQ(emitter.duration, 0.5f);
    EXPECT_EQ(emitter.burst.time, 0);
    EXPECT_EQ(emitter.burst.count, 20);
    EXPECT_FLOAT_EQ(emitter.emissionRate, 100);
    EXPECT_FLOAT_EQ(emitter.startSize.min, 0.25f);
    EXPECT_FLOAT_EQ(emitter.startSize.max, 0.25f);
    EXPECT_FLOAT_EQ(emitter.startSpeed.min, 3);
    EXPECT_FLOAT_EQ(emitter.startLifetime.max, 0.5f);
    EXPECT_FLOAT_EQ(emitter.gravityModifier, -0.01f);
    EXPECT_EQ(emitter.maxParticles, 100);

    // Switched on, it plays: the burst comes out in its first frame.
    effect->entity().SetActive(true);
    Frames(1);
    // At 100 particles a second a frame of 1/64 s accounts for one or two, so a count of 20 shows
    // the burst.
    EXPECT_GE(emitter.particleCount(), 20u);
}

// The second asset leaves out the duration, gradient and velocities that the first sets. They have
// to fall back to the defaults, or a pooled effect would keep the look of its last use.
TEST_F(EffectsTest, TheSettingsOfEachUseReplaceThoseOfTheLast) {
    WriteAsset("data/effects/testSparks.json", R"({ "ammoHitEffectPrefab": "templates/testHitEffect.json",
        "duration": 0.2, "burstParticleNumber": 7, "emissionRate": 0, "sprite": "sprites/effects/particle_spark.json",
        "colorGradient": { "colorKeys": [ { "time": 0, "color": "#ff0000" }, { "time": 1, "color": "#0000ff00" } ] },
        "velocityOverLifetimeMin": [-1, 0, 0], "velocityOverLifetimeMax": [1, 2, 0] })");
    WriteAsset("data/effects/testMotes.json", R"({ "ammoHitEffectPrefab": "templates/testHitEffect.json",
        "burstParticleNumber": 3, "sprite": "sprites/effects/particle_magic.json" })");
    const auto* sparks = Assets::Load<AmmoHitEffectSO>("data/effects/testSparks.json");
    const auto* motes = Assets::Load<AmmoHitEffectSO>("data/effects/testMotes.json");
    auto* effect = Reuse<AmmoHitEffect>("templates/testHitEffect.json");
    ParticleSystem& emitter = *effect->ammoHitEffectParticleSystem;

    effect->SetHitEffect(*sparks);
    EXPECT_EQ(emitter.burst.count, 7);
    ASSERT_EQ(emitter.sprites.size(), 1u);
    EXPECT_EQ(emitter.sprites[0], sparks->sprite);
    // The first key's colour has no alpha digits and is expected to be opaque, hence the last 1.
    EXPECT_EQ(emitter.colorOverLifetime.Evaluate(0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(emitter.velocityOverLifetimeMax, (Vector3{1, 2, 0}));

    effect->SetHitEffect(*motes);
    EXPECT_EQ(emitter.burst.count, 3);
    EXPECT_EQ(emitter.sprites[0], motes->sprite);
    EXPECT_TRUE(emitter.colorOverLifetime.colorKeys.empty());
    EXPECT_EQ(emitter.velocityOverLifetimeMax, (Vector3{}));
    EXPECT_FLOAT_EQ(emitter.duration, 0.5f);
}

// The angle has to be set, not added: -90 added to the earlier 90 would give 0.
TEST_F(EffectsTest, AMuzzleEffectPointsAlongTheAimEachTimeItIsUsed) {
    const auto* details = Assets::Load<WeaponShootEffectSO>("data/effects/testMuzzle.json");
    ASSERT_NE(details, nullptr);
    // Two pooled copies: the third use is the first copy again.
    auto* first = Reuse<WeaponShootEffect>("templates/testShootEffect.json");
    first->SetShootEffect(*details, 90);
    first->entity().SetActive(true);
    EXPECT_FLOAT_EQ(first->transform().rotation(), 90);
    // Takes the second copy, so that the next call goes round to the first, though that one is
    // still switched on.
    Reuse<WeaponShootEffect>("templates/testShootEffect.json");
    auto* again = Reuse<WeaponShootEffect>("templates/testShootEffect.json");
    ASSERT_EQ(again, first);
    // The test never switches the first copy off and runs no frame in between, so it is the reuse
    // that has to do it.
    EXPECT_FALSE(again->entity().activeSelf());
    again->SetShootEffect(*details, -90);
    EXPECT_FLOAT_EQ(again->transform().rotation(), -90);
}

}  // namespace
}  // namespace mh
