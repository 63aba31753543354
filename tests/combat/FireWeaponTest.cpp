// Firing: the pre-charge and fire-rate timing (frames of 1/64 s), bursts, the rounds spent and when, the
// reload asked for on an empty clip, and the muzzle effect and sound at the end of a shot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatFixtures.h"
#include "audio/SoundEffect.h"
#include "combat/ActiveWeapon.h"
#include "combat/FireWeapon.h"
#include "combat/WeaponShootEffect.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {
namespace {

constexpr const char* kRecordedAmmo =
    R"("ammoPrefabArray": ["templates/testRecorded.json"], "ammoChargeTime": 0, "ammoSpeedMin": 5,
       "ammoSpeedMax": 5)";

class FireWeaponTest : public test::CombatTest {
protected:
    // A weapon firing the recorded pieces, with the given fields added.
    const WeaponDetailsSO* RecordedWeapon(const std::string& name, const std::string& weaponFields,
                                          const std::string& ammoFields = "") {
        MakeAmmo(name + "Ammo", std::string(kRecordedAmmo) + (ammoFields.empty() ? "" : ", " + ammoFields));
        return MakeWeaponDetails(
            name, R"("weaponCurrentAmmo": "data/ammo/)" + name + R"(Ammo.json", )" + weaponFields);
    }
    // Frames of the launches, counted from the first frame the trigger was held in.
    std::vector<uint64_t> LaunchOffsets(uint64_t firstHeldFrame) const {
        std::vector<uint64_t> offsets;
        for (const test::Launch& l : launches)
            offsets.push_back(l.frame - firstHeldFrame);
        return offsets;
    }
    int ActiveCount(const std::string& templateName) const {
        int n = 0;
        world.ForEachEntity([&](const Entity& e) {
            if (e.name() == templateName && e.activeSelf()) ++n;
        });
        return n;
    }
};

TEST_F(FireWeaponTest, HeldTriggerFiresOnTheFirstFrameAndWhenTheCoolDownReachesZero) {
    struct Case {
        const char* fireRate;
        std::vector<uint64_t> offsets;
    };
    // 0.25 s is 16 frames exactly, so the cool-down lands on 0, which is ready; 0.2 s is 12.8 frames.
    const Case cases[] = {{"0.25", {0, 16, 32}}, {"0.2", {0, 13, 26}}, {"0", {0, 1, 2, 3}}};
    MakeManagers();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fireRate);
        launches.clear();
        MakeShooter(RecordedWeapon("Rate" + std::to_string(n++),
                                   std::string(R"("hasInfiniteAmmo": true, "hasInfiniteClipCapacity": true,
                                                 "weaponFireRate": )") +
                                       c.fireRate));
        const uint64_t first = FrameNumber() + 1;
        Hold(int(c.offsets.back()) + 1);
        EXPECT_EQ(LaunchOffsets(first), c.offsets);
        world.Destroy(shooter);
        world.Flush();
    }
}

TEST_F(FireWeaponTest, PreChargeMustBeHeldBeforeEveryShotAndRestartsWhenTheTriggerIsLetGo) {
    MakeManagers();
    MakeShooter(RecordedWeapon("Charged", R"("hasInfiniteAmmo": true, "hasInfiniteClipCapacity": true,
                                            "weaponFireRate": 0.1, "weaponPrechargeTime": 0.5)"));
    const uint64_t first = FrameNumber() + 1;
    Hold(70);
    // 0.5 s is 32 frames: the pre-charge is longer than the fire rate, so it sets the pace.
    EXPECT_EQ(LaunchOffsets(first), (std::vector<uint64_t>{32, 64}));

    Release(1);
    launches.clear();
    const uint64_t again = FrameNumber() + 1;
    Hold(40);
    EXPECT_EQ(LaunchOffsets(again), (std::vector<uint64_t>{32}));
}

TEST_F(FireWeaponTest, AnEmptyClipAsksForOneReloadAndFiresNothing) {
    MakeManagers();
    MakeShooter(RecordedWeapon("Clip", R"("weaponClipAmmoCapacity": 6, "weaponAmmoCapacity": 100,
                                         "weaponFireRate": 0.25, "weaponReloadTime": 10)"));
    Hold(90);
    EXPECT_EQ(launches.size(), 6u);
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 0);
    EXPECT_EQ(weapon->weaponRemainingAmmo, 94);
    EXPECT_TRUE(probe->reloads.empty());

    // The seventh request finds the clip empty; the reload then refuses every request after it.
    Hold(60);
    EXPECT_EQ(launches.size(), 6u);
    ASSERT_EQ(probe->reloads.size(), 1u);
    EXPECT_EQ(probe->reloads[0].weapon, weapon);
    EXPECT_EQ(probe->reloads[0].topUpAmmoPercent, 0);
    EXPECT_TRUE(weapon->isWeaponReloading);
}

TEST_F(FireWeaponTest, WhatAShotSpendsDependsOnTheWeaponsInfiniteFlags) {
    struct Case {
        const char* flags;
        int shots;  // fired at 0.25 s apart
        int clip, total;
        bool asksForReload;
    };
    const Case cases[] = {
        // An infinite clip never counts down and never reloads.
        {R"("hasInfiniteClipCapacity": true, "weaponAmmoCapacity": 10)", 7, 6, 10, false},
        // Infinite ammunition still counts the clip and the total down; the total may go below 0.
        {R"("hasInfiniteAmmo": true, "weaponAmmoCapacity": 2)", 6, 0, -4, true},
        // With the total spent nothing fires and no reload is asked for.
        {R"("weaponAmmoCapacity": 3)", 3, 3, 0, false},
    };
    MakeManagers();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        launches.clear();
        MakeShooter(RecordedWeapon("Flags" + std::to_string(n++),
                                   std::string(R"("weaponClipAmmoCapacity": 6, "weaponFireRate": 0.25,
                                                  "weaponReloadTime": 100, )") +
                                       c.flags));
        Hold(16 * 6 + 10);
        EXPECT_EQ(int(launches.size()), c.shots);
        EXPECT_EQ(weapon->weaponClipRemainingAmmo, c.clip);
        EXPECT_EQ(weapon->weaponRemainingAmmo, c.total);
        EXPECT_EQ(probe->reloads.size(), c.asksForReload ? 1u : 0u);
        world.Destroy(shooter);
        world.Flush();
    }
}

TEST_F(FireWeaponTest, ABurstSpendsOneRoundAfterItsLastPieceAndOnlyThenAnnouncesItself) {
    MakeManagers();
    const WeaponDetailsSO* details =
        RecordedWeapon("Burst",
                       R"("weaponFireRate": 5, "weaponShootEffect": "data/effects/testMuzzle.json",
           "weaponFiringSoundEffect": "data/sounds/testShot.json")",
                       R"("ammoSpawnAmountMin": 3, "ammoSpawnAmountMax": 3, "ammoSpawnIntervalMin": 0.125,
           "ammoSpawnIntervalMax": 0.125)");
    MakeShooter(details);
    const uint64_t first = FrameNumber() + 1;
    trigger->aimAngle = 30;
    trigger->weaponAimAngle = 30;
    Hold(1);
    // The burst keeps the aim it started with.
    trigger->aimAngle = -60;
    trigger->weaponAimAngle = -60;
    Hold(22);
    Release(1);
    EXPECT_EQ(fireWeapon->ShotsInProgress(), 1);
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 6);
    EXPECT_TRUE(probe->fired.empty());
    EXPECT_EQ(ActiveCount("TestShootEffect"), 0);
    EXPECT_EQ(ActiveCount("TestSound"), 0);

    // 0.125 s is 8 frames: pieces at 0, 8 and 16, and the round spent after the third interval.
    Frames(1);
    EXPECT_EQ(LaunchOffsets(first), (std::vector<uint64_t>{0, 8, 16}));
    for (const test::Launch& l : launches) {
        EXPECT_FLOAT_EQ(l.aimAngle, 30);
        EXPECT_FALSE(l.overrideAmmoMovement);
    }
    ASSERT_EQ(probe->fired.size(), 1u);
    EXPECT_EQ(probe->fired[0].frame - first, 24u);
    EXPECT_EQ(probe->fired[0].weapon, weapon);
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 5);
    EXPECT_EQ(weapon->weaponRemainingAmmo, 99);
    EXPECT_EQ(fireWeapon->ShotsInProgress(), 0);

    // The muzzle effect stands at the effect point, turned along the shot's aim, and the sound plays.
    EXPECT_EQ(ActiveCount("TestShootEffect"), 1);
    world.ForEachEntity([&](const Entity& e) {
        if (e.name() != "TestShootEffect" || !e.activeSelf()) return;
        EXPECT_FLOAT_EQ(e.transform().rotation(), 30);
        EXPECT_NEAR(Vector3::Distance(e.transform().position(), activeWeapon->GetShootEffectPosition()), 0,
                    1e-5);
    });
    EXPECT_EQ(ActiveCount("TestSound"), 1);
}

TEST_F(FireWeaponTest, ASinglePieceLeavesTheShootPointAtOnceAndIsAnnouncedTheFrameAfter) {
    MakeManagers();
    MakeShooter(RecordedWeapon("Single", R"("weaponShootPosition": [0.25, 0.125, 0], "weaponFireRate": 5)"),
                {3, 2});
    const uint64_t first = FrameNumber() + 1;
    Hold(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].frame, first);
    EXPECT_TRUE(probe->fired.empty());
    // Shooter at (3, 2), the weapon half a unit to the right, its shoot point at (0.25, 0.125).
    EXPECT_NEAR(launches[0].position.x, 3.75f, 1e-5);
    EXPECT_NEAR(launches[0].position.y, 2.125f, 1e-5);
    EXPECT_FLOAT_EQ(launches[0].ammoSpeed, 5);
    Release(1);
    ASSERT_EQ(probe->fired.size(), 1u);
    EXPECT_EQ(probe->fired[0].frame, first + 1);
}

TEST_F(FireWeaponTest, BurstsThatOutlastTheFireRateNeverFireMoreShotsThanTheRoundsLeft) {
    struct Case {
        const char* capacities;
        int shots, clip, total;
    };
    const Case cases[] = {
        {R"("weaponClipAmmoCapacity": 2, "weaponAmmoCapacity": 100)", 2, 0, 98},  // the clip runs out
        {R"("weaponClipAmmoCapacity": 6, "weaponAmmoCapacity": 1)", 1, 5, 0},     // the reserve does
    };
    MakeManagers();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacities);
        launches.clear();
        // A burst lasts 0.375 s; the fire rate lets a new one start every frame.
        MakeShooter(RecordedWeapon(
            "Overlap" + std::to_string(n++),
            std::string(R"("weaponFireRate": 0.015625, "weaponReloadTime": 100, )") + c.capacities,
            R"("ammoSpawnAmountMin": 3, "ammoSpawnAmountMax": 3,
                                      "ammoSpawnIntervalMin": 0.125, "ammoSpawnIntervalMax": 0.125)"));
        Hold(120);
        EXPECT_EQ(int(probe->fired.size()), c.shots);
        EXPECT_EQ(int(launches.size()), 3 * c.shots);
        EXPECT_EQ(weapon->weaponClipRemainingAmmo, c.clip);
        EXPECT_EQ(weapon->weaponRemainingAmmo, c.total);
        world.Destroy(shooter);
        world.Flush();
    }
}

TEST_F(FireWeaponTest, AShotStopsUnspentAndUnannouncedWhenItsEntityIsSwitchedOff) {
    MakeManagers();
    MakeShooter(RecordedWeapon("Stopped", R"("weaponFireRate": 0.015625)",
                               R"("ammoSpawnAmountMin": 3, "ammoSpawnAmountMax": 3,
                                  "ammoSpawnIntervalMin": 0.125, "ammoSpawnIntervalMax": 0.125)"));
    Hold(1);
    Release(10);
    EXPECT_EQ(launches.size(), 2u);
    shooter->SetActive(false);
    Frames(30);
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_TRUE(probe->fired.empty());
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 6);

    // Back on, the weapon fires again at once: no shot is left holding a round.
    shooter->SetActive(true);
    Hold(1);
    EXPECT_EQ(launches.size(), 3u);
    EXPECT_EQ(fireWeapon->ShotsInProgress(), 1);
}

TEST_F(FireWeaponTest, PiecesWithoutAPoolOrWithoutAmmunitionAreSkippedAndTheShotGoesOn) {
    MakeManagers();
    WriteAsset("templates/testUnpooled.json",
               R"({ "name": "Unpooled", "components": [ { "type": "Ammo" } ] })");
    MakeAmmo("UnpooledAmmo", R"("ammoPrefabArray": ["templates/testUnpooled.json"])");
    MakeShooter(MakeWeaponDetails("Unpooled", R"("weaponCurrentAmmo": "data/ammo/UnpooledAmmo.json",
                                                 "weaponShootEffect": "data/effects/testMuzzle.json")"));
    Hold(1);
    Release(1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No object pool for Unpooled"));
    ASSERT_EQ(probe->fired.size(), 1u);
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 5);
    EXPECT_EQ(ActiveCount("TestShootEffect"), 1);

    // No ammunition at all: nothing spawns and nothing is spent, but the cool-down still starts.
    Weapon* unarmed = AddWeapon(MakeWeaponDetails("Unarmed", R"("weaponFireRate": 0.5)"));
    PutInHand(unarmed);
    Frames(40);
    Hold(1);
    EXPECT_NEAR(fireWeapon->fireRateCoolDownTimer, 0.5f - kFrame, 1e-6);
    Release(1);
    EXPECT_EQ(probe->fired.size(), 1u);
    EXPECT_EQ(unarmed->weaponClipRemainingAmmo, 6);
}

}  // namespace
}  // namespace mh
