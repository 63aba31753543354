// Ammunition in flight: the fire direction and its spread, charge, range, what a piece does to what it
// touches (walls, enemies and the guns in their hands, triggers that cannot be hurt), the multiplier it
// reports, pooled pieces reused in flight, and patterns.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CombatFixtures.h"
#include "combat/ActiveWeapon.h"
#include "combat/Ammo.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/AmmoPattern.h"
#include "combat/FireWeapon.h"
#include "combat/Health.h"
#include "core/PoolManager.h"
#include "core/StaticEventHandler.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"

namespace mh {
namespace {

// Stands for an enemy: Health tells enemy hits apart by it.
class TestEnemy : public Component, public IHealthEnemy {
public:
    // These tests need an enemy to be present, not its details.
    const EnemyDetailsSO* GetEnemyDetails() const override { return nullptr; }
};

// Supplies what the tests share: a player's bullet, a target with a gun, helpers to launch and
// place things, and a record of the multiplier reports. Time runs at 64 frames per second, so
// distances per frame are exact binary fractions: a piece at speed 8 moves 0.125 units a frame.
class AmmoTest : public test::CombatTest {
protected:
    AmmoTest() {
        // The target template names this type, so it has to be registered before a target is
        // instantiated.
        ComponentRegistry::Instance().Register<TestEnemy>("TestEnemy");
        StaticEventHandler::OnMultiplier.Subscribe(this, &AmmoTest::OnMultiplier);
        // The body is a solid box one unit wide around the origin. The gun is a separate trigger
        // box centred 1.5 units above it, on a child without Health of its own, so a hit there has
        // to find the parent's.
        WriteAsset("templates/testTarget.json", R"({ "name": "Target", "layer": "Enemy", "components": [
            { "type": "BoxCollider2D", "fields": { "size": [1, 1] } },
            { "type": "HealthEvent" }, { "type": "Health", "fields": { "startingHealth": 10 } },
            { "type": "TestEnemy" } ],
          "children": [ { "name": "Gun", "layer": "Enemy", "position": [0, 1.5], "components": [
            { "type": "BoxCollider2D", "fields": { "isTrigger": true, "size": [1, 0.5] } } ] } ] })");
        MakeManagers();
        // Damage 3 against the target's 10 health leaves 7 after one hit. With no charge time the
        // piece moves from its first frame.
        bullet = MakeAmmo("Bullet", R"("isPlayerAmmo": true, "ammoPrefabArray": ["templates/testBullet.json"],
            "ammoChargeTime": 0, "ammoDamage": 3, "ammoRange": 20, "ammoHitEffect": "data/effects/testHit.json")");
    }
    // The event is static and outlives the fixture. Without this, a later report would call into a
    // destroyed object.
    ~AmmoTest() override { StaticEventHandler::OnMultiplier.Unsubscribe(this, &AmmoTest::OnMultiplier); }

    // Keeps the reports in order: true for a hit, false for a miss.
    void OnMultiplier(const MultiplierArgs& args) { multiplier.push_back(args.multiplier); }

    // A pooled piece launched from position along angle, as firing launches it.
    Ammo* Launch(const AmmoDetailsSO* details, Vector2 position, float angle = 0, float speed = 8) {
        Component* pooled = PoolManager::Instance()->ReuseComponent(Template("templates/testBullet.json"),
                                                                    Vector3(position), 0);
        auto* ammo = dynamic_cast<Ammo*>(pooled);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null is guarded below.
        EXPECT_NE(ammo, nullptr);
        // Both angles are the same, so the choice between the shooter's and the weapon's angle
        // makes no difference to these launches.
        if (ammo) ammo->InitialiseAmmo(*details, angle, angle, speed, Vector3{1, 0, 0}, false);
        return ammo;
    }
    Entity* Box(Vector2 position, Vector2 size, const char* layer, bool isTrigger) {
        Entity* e = world.CreateEntity("Box");
        e->SetLayer(Layers::NameToLayer(layer));
        e->transform().SetPosition(Vector3(position));
        auto* box = e->AddComponent<BoxCollider2D>();
        box->isTrigger = isTrigger;
        box->SetSize(size);
        return e;
    }
    Health* Target(Vector2 position) {
        Entity* target = world.Instantiate(*Template("templates/testTarget.json"), Vector3(position), 0);
        return target->GetComponent<Health>();
    }
    // The active hit effects' positions.
    std::vector<Vector3> HitEffects() const {
        std::vector<Vector3> out;
        // Used effects go back to the pool switched off, so inactive ones are left out.
        world.ForEachEntity([&](const Entity& e) {
            if (e.name() == "TestHitEffect" && e.activeSelf()) out.push_back(e.transform().position());
        });
        return out;
    }
    // Frames until the piece is switched off (at most n).
    void FlyOut(Ammo* ammo, int n = 200) {
        for (int i = 0; i < n && ammo->entity().activeSelf(); ++i)
            Frames(1);
    }

    const AmmoDetailsSO* bullet = nullptr;
    std::vector<bool> multiplier;
};

TEST_F(AmmoTest, TheSpreadTurnsTheAimToEitherSideByAnAmountFromItsRange) {
    struct Case {
        float min, max;
    };
    for (Case c : {Case{0, 0}, Case{5, 10}}) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        const AmmoDetailsSO* details = MakeAmmo(
            "Spread" + std::to_string(int(c.max)),
            "\"ammoSpreadMin\": " + std::to_string(c.min) + ", \"ammoSpreadMax\": " + std::to_string(c.max));
        bool left = false, right = false;
        // The draws are random, so the bounds are checked on each one, and 400 of them make it
        // practically certain that both sides turn up.
        for (int i = 0; i < 400; ++i) {
            // Taking off the aim of 40 leaves the spread alone. With a range of 5 to 10, the angle
            // drawn lies in 30 to 35 or in 45 to 50, never between.
            float deviation = Ammo::DrawFireDirectionAngle(*details, 40, 40, Vector3{1, 0, 0}) - 40;
            EXPECT_GE(std::fabs(deviation), c.min);
            EXPECT_LE(std::fabs(deviation), c.max);
            left |= deviation > 0;
            right |= deviation < 0;
        }
        // With a range of 0 to 0 the deviation is exactly 0, so neither side may be seen.
        EXPECT_EQ(left, c.max > 0);
        EXPECT_EQ(right, c.max > 0);
    }
}

TEST_F(AmmoTest, ANearAimFliesAlongTheShootersAngleAndAFarOneAlongTheWeapons) {
    // The length of the aim vector decides, with the border at 3.5: 3.49 still takes the first
    // angle, 10, while exactly 3.5 takes the second, 80.
    EXPECT_FLOAT_EQ(Ammo::DrawFireDirectionAngle(*bullet, 10, 80, Vector3{3.49f, 0, 0}), 10);
    EXPECT_FLOAT_EQ(Ammo::DrawFireDirectionAngle(*bullet, 10, 80, Vector3{3.5f, 0, 0}), 80);

    // The piece points along its flight.
    Ammo* ammo = Launch(bullet, {0, 0}, 90);
    EXPECT_FLOAT_EQ(ammo->transform().rotation(), 90);
    // The cosine of 90 degrees is not exactly 0 in floating point, hence the tolerance.
    EXPECT_NEAR(ammo->fireDirectionVector.x, 0, 1e-6);
    EXPECT_NEAR(ammo->fireDirectionVector.y, 1, 1e-6);
}

TEST_F(AmmoTest, APieceFliesItsRangeAndAPlayersPieceThatExpiresCountsAsAMiss) {
    Ammo* ammo = Launch(bullet, {0, 0}, 0, 20);
    // 20 units at 20 per second is 64 frames; the range is then exactly 0, not yet below it.
    Frames(64);
    // Each frame takes 20 / 64 = 0.3125 from the range, which a float holds exactly, so no
    // rounding can end the flight a frame early.
    EXPECT_TRUE(ammo->entity().activeSelf());
    EXPECT_NEAR(ammo->transform().position().x, 20, 1e-4);
    EXPECT_TRUE(multiplier.empty());
    Frames(1);
    EXPECT_FALSE(ammo->entity().activeSelf());
    EXPECT_EQ(multiplier, std::vector<bool>{false});

    // This ammunition is not marked as the player's, so its expiry must leave the multiplier
    // alone.
    const AmmoDetailsSO* enemyShot = MakeAmmo("EnemyShot", R"("ammoChargeTime": 0, "ammoRange": 1)");
    multiplier.clear();
    FlyOut(Launch(enemyShot, {0, 0}));
    EXPECT_TRUE(multiplier.empty());
}

TEST_F(AmmoTest, APieceWaitsOutItsChargeDrawnWithTheChargeMaterial) {
    const AmmoDetailsSO* charged = MakeAmmo("Charged", R"("ammoPrefabArray": ["templates/testBullet.json"],
        "ammoChargeTime": 0.125, "ammoMaterial": "materials/Default.json",
        "ammoChargeMaterial": "materials/AmmoCharge.json", "ammoSprite": "sprites/weapons/ammo_laser.json")");
    const Material* chargeMaterial = Assets::Load<Material>("materials/AmmoCharge.json");
    const Material* flightMaterial = Assets::Load<Material>("materials/Default.json");
    Ammo* ammo = Launch(charged, {1, 1});
    auto* drawer = ammo->GetComponent<SpriteRenderer>();
    EXPECT_EQ(drawer->sprite, charged->ammoSprite);
    // A charge of 0.125 seconds is 8 frames. The piece stands still through all of them and moves
    // on the ninth.
    Frames(8);
    EXPECT_EQ(ammo->transform().position(), (Vector3{1, 1, 0}));
    EXPECT_EQ(drawer->sharedMaterial(), chargeMaterial);
    Frames(1);
    EXPECT_GT(ammo->transform().position().x, 1);
    EXPECT_EQ(drawer->sharedMaterial(), flightMaterial);

    // Without a charge time it moves from its first frame, in the flight material.
    const AmmoDetailsSO* plain =
        MakeAmmo("Plain", R"("ammoChargeTime": 0, "ammoMaterial": "materials/Default.json",
        "ammoChargeMaterial": "materials/AmmoCharge.json")");
    Ammo* quick = Launch(plain, {0, 5});
    // Checked before a frame has run: the launch itself must set the material, or the first
    // picture would show the wrong one.
    EXPECT_EQ(quick->GetComponent<SpriteRenderer>()->sharedMaterial(), flightMaterial);
    Frames(1);
    EXPECT_GT(quick->transform().position().x, 0);
}

TEST_F(AmmoTest, AWallStopsAPieceWithAHitEffectAndCountsAsAMiss) {
    // The wall is centred on 3 and one unit wide, so its near face is at 2.5.
    Box({3, 0}, {1, 4}, "Collision", false);
    // A trigger nothing can hurt in the way, a pickup's reach, is flown through.
    Box({1.5f, 0}, {0.5f, 4}, "Item", true);
    Ammo* ammo = Launch(bullet, {0, 0});
    FlyOut(ammo);
    EXPECT_FALSE(ammo->entity().activeSelf());
    EXPECT_EQ(multiplier, std::vector<bool>{false});
    std::vector<Vector3> effects = HitEffects();
    ASSERT_EQ(effects.size(), 1u);
    // The effect belongs at the near face, give or take 0.3. The trigger ends at 1.75, so an
    // effect left there would fail this too.
    EXPECT_GT(effects[0].x, 2.2f);
    EXPECT_LT(effects[0].x, 2.8f);
}

TEST_F(AmmoTest, AnEnemyIsHurtWhereverItIsHitAndCountsAsAHitEvenWhenImmune) {
    struct Case {
        // The immune target loses no health but still counts as a hit: the multiplier follows what
        // was touched, not the damage done.
        const char* where;
        float y;
        bool damageable;
        int healthAfter;
    };
    const Case cases[] = {
        {"body", 0, true, 7},
        {"the gun in its hand", 1.5f, true, 7},
        {"immune body", 0, false, 10},
    };
    // Earlier targets stay in the world, so each case moves 10 units along and launches from 3
    // units before its own target, clear of the others.
    float x = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        multiplier.clear();
        Health* health = Target({x, 0});
        health->isDamageable = c.damageable;
        // The new target gets one frame of its own before anything is fired at it.
        Frames(1);
        Ammo* ammo = Launch(bullet, {x - 3, c.y});
        FlyOut(ammo);
        EXPECT_FALSE(ammo->entity().activeSelf());
        EXPECT_EQ(health->currentHealth, c.healthAfter);
        EXPECT_EQ(multiplier, std::vector<bool>{true});
        x += 10;
    }
}

TEST_F(AmmoTest, APieceHurtsOnlyTheFirstOfTwoTargetsItTouchesAtOnce) {
    Health* a = Target({2, 0});
    Health* b = Target({2, 0});
    Frames(1);
    FlyOut(Launch(bullet, {0, 0}));
    // Which of the two is hit is left open. Together they start with 20, so 17 means exactly one
    // took the 3 damage.
    EXPECT_EQ(a->currentHealth + b->currentHealth, 17);
    EXPECT_EQ(multiplier, std::vector<bool>{true});
}

TEST_F(AmmoTest, APieceRecalledInFlightStartsAfreshWithNoTrailAndReportsNothing) {
    MakeAmmo("TrailAmmo", R"("isPlayerAmmo": true, "ammoPrefabArray": ["templates/testBullet.json"],
        "ammoChargeTime": 0, "ammoSpeedMin": 20, "ammoSpeedMax": 20, "ammoRange": 100,
        "isAmmoTrail": true, "ammoTrailTime": 3, "ammoTrailStartWidth": 0.1)");
    MakeShooter(MakeWeaponDetails("Trails", R"("weaponCurrentAmmo": "data/ammo/TrailAmmo.json",
        "hasInfiniteClipCapacity": true, "hasInfiniteAmmo": true, "weaponFireRate": 0.5)"));
    const Vector3 muzzle = activeWeapon->GetShootPosition();
    // Counted after the pool has been filled, so the check at the end shows that four shots
    // created nothing new.
    const size_t entities = world.entityCount();
    // Three pieces in the pool: the fourth shot (1.5 s on) takes back the first, 30 units out.
    Hold(97);
    std::vector<Ammo*> flying = world.FindObjectsOfType<Ammo>();
    ASSERT_EQ(flying.size(), 3u);
    Ammo* recalled = nullptr;
    // The latest shot is the one still at the muzzle. The other two were fired half a second and a
    // second before it and are about 10 and 20 units out at speed 20.
    for (Ammo* ammo : flying)
        if (Vector3::Distance(ammo->transform().position(), muzzle) < 1) recalled = ammo;
    ASSERT_NE(recalled, nullptr);
    // Launched in this frame's request: the whole range is still ahead of it.
    EXPECT_EQ(recalled->ammoRange, 100);
    ASSERT_NE(recalled->trailRenderer, nullptr);
    EXPECT_TRUE(recalled->trailRenderer->entity().activeSelf());
    EXPECT_GE(recalled->trailRenderer->positionCount(), 1u);
    // Trail points last 3 seconds and the first flight began 1.5 seconds ago, so its points have
    // not aged away. Unless the relaunch clears them, a streak would run from 30 units out back to
    // the muzzle.
    for (const TrailPoint& p : recalled->trailRenderer->points())
        EXPECT_LT(Vector3::Distance(p.position, muzzle), 1);
    // The range of 100 has not run out for any piece, and taking one back in flight is not a miss.
    EXPECT_TRUE(multiplier.empty());
    EXPECT_EQ(world.entityCount(), entities);
}

TEST_F(AmmoTest, APatternCarriesAndSpinsItsPiecesAndBringsBackThoseThatHit) {
    const AmmoDetailsSO* spin = MakeAmmo("Spin", R"("isPlayerAmmo": true, "ammoChargeTime": 0,
        "ammoRange": 4, "ammoRotationSpeed": 90)");
    auto* pattern = dynamic_cast<AmmoPattern*>(
        PoolManager::Instance()->ReuseComponent(Template("templates/testPattern.json"), {0, 0, 0}, 0));
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->ammoArray.size(), 2u);
    pattern->InitialiseAmmo(*spin, 0, 0, 4, Vector3{1, 0, 0}, false);
    for (Ammo* piece : pattern->ammoArray) {
        EXPECT_TRUE(piece->entity().activeSelf());
        // The pieces must not steer themselves, because the pattern carries them.
        EXPECT_TRUE(piece->overrideAmmoMovement);
    }
    // Half a second: 2 units along, a quarter turn's half about its centre.
    Frames(32);
    EXPECT_NEAR(pattern->transform().position().x, 2, 1e-4);
    EXPECT_NEAR(pattern->transform().rotation(), 45, 1e-3);
    // The second piece starts 0.5 to the right of the centre. After 45 degrees it should be about
    // 0.354 to the right and 0.354 up.
    Vector3 right = pattern->ammoArray[1]->transform().position() - pattern->transform().position();
    EXPECT_NEAR(right.x, 0.5f * std::cos(45 * math::kDegToRad), 1e-4);
    EXPECT_NEAR(right.y, 0.5f * std::sin(45 * math::kDegToRad), 1e-4);

    // A piece that hit is off while the rest fly on; the pattern expiring reports nothing.
    pattern->ammoArray[0]->entity().SetActive(false);
    // Half the range, 2 units, is left. At 4 / 64 = 0.0625 a frame that is 32 frames to reach 0
    // and one more to fall below it, so 40 is enough.
    Frames(40);
    EXPECT_FALSE(pattern->entity().activeSelf());
    EXPECT_TRUE(multiplier.empty());

    // Launching again has to switch on the piece that was off and restore the full range, or a
    // reused pattern would fly with gaps.
    pattern->InitialiseAmmo(*spin, 0, 0, 4, Vector3{1, 0, 0}, false);
    EXPECT_TRUE(pattern->ammoArray[0]->entity().activeSelf());
    EXPECT_EQ(pattern->ammoRange, 4);
}

}  // namespace
}  // namespace mh
