// Reloading: the clip refilled from the reserve after the reload time, top-ups rounded halves to even,
// reloads put away and resumed, and the reload sound.

#include <gtest/gtest.h>

#include <string>

#include "CombatFixtures.h"
#include "combat/ReloadWeapon.h"
#include "core/ReloadWeaponEvent.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {
namespace {

class ReloadWeaponTest : public test::CombatTest {
protected:
    ReloadWeaponTest() { MakeManagers(); }

    void Reload(Weapon* w, int topUpAmmoPercent = 0) {
        shooter->GetComponent<ReloadWeaponEvent>()->CallReloadWeaponEvent(w, topUpAmmoPercent);
    }
    const WeaponDetailsSO* Details(const std::string& name, const std::string& fields) {
        return MakeWeaponDetails(name,
                                 R"("weaponReloadingSoundEffect": "data/sounds/testShot.json", )" + fields);
    }
    int ActiveSounds() const {
        int n = 0;
        world.ForEachEntity([&](const Entity& e) {
            if (e.name() == "TestSound" && e.activeSelf()) ++n;
        });
        return n;
    }
};

TEST_F(ReloadWeaponTest, TheClipRefillsFromTheReserveWithoutTakingFromIt) {
    struct Case {
        const char* name;
        bool infinite;
        int total;
        int clipAfter, totalAfter;
    };
    const Case cases[] = {
        {"plenty", false, 94, 6, 94},
        {"fewer than a clip", false, 3, 3, 3},
        {"infinite with a spent total", true, -5, 6, -5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeShooter(Details("Refill" + std::to_string(n++),
                            std::string(R"("weaponClipAmmoCapacity": 6, "weaponReloadTime": 0.25, )") +
                                R"("hasInfiniteAmmo": )" + (c.infinite ? "true" : "false")));
        weapon->weaponClipRemainingAmmo = 0;
        weapon->weaponRemainingAmmo = c.total;
        Reload(weapon);
        EXPECT_TRUE(weapon->isWeaponReloading);
        Frames(16);
        EXPECT_EQ(weapon->weaponClipRemainingAmmo, c.clipAfter);
        EXPECT_EQ(weapon->weaponRemainingAmmo, c.totalAfter);
        EXPECT_FALSE(weapon->isWeaponReloading);
        EXPECT_EQ(weapon->weaponReloadTimer, 0);
        ASSERT_EQ(probe->reloaded.size(), 1u);
        EXPECT_EQ(probe->reloaded[0].weapon, weapon);
        world.Destroy(shooter);
        world.Flush();
    }
}

TEST_F(ReloadWeaponTest, TopUpsRoundHalvesToTheEvenRoundAndStopAtTheCapacity) {
    struct Case {
        int capacity, percent, increase;
    };
    const Case cases[] = {{100, 25, 25}, {30, 25, 8}, {10, 25, 2}, {50, 5, 2}, {70, 5, 4}, {100, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " at " + std::to_string(c.percent) + "%");
        EXPECT_EQ(ReloadWeapon::TopUpAmount(c.capacity, c.percent), c.increase);
    }

    MakeShooter(Details(
        "TopUp", R"("weaponClipAmmoCapacity": 6, "weaponAmmoCapacity": 100, "weaponReloadTime": 0.5)"));
    weapon->weaponRemainingAmmo = 40;
    // A pickup with a full clip still waits out the whole reload before the rounds arrive.
    Reload(weapon, 25);
    Frames(31);
    EXPECT_EQ(weapon->weaponRemainingAmmo, 40);
    Frames(1);
    EXPECT_EQ(weapon->weaponRemainingAmmo, 65);
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 6);

    weapon->weaponRemainingAmmo = 90;
    Reload(weapon, 25);
    Frames(32);
    EXPECT_EQ(weapon->weaponRemainingAmmo, 100);
}

TEST_F(ReloadWeaponTest, AReloadTakesItsTimeAndOneOfNoTimeEndsInsideTheRequest) {
    MakeShooter(Details("Timed", R"("weaponReloadTime": 0.5)"));
    weapon->weaponClipRemainingAmmo = 0;
    const uint64_t requested = FrameNumber();
    Reload(weapon);
    EXPECT_EQ(ActiveSounds(), 1);
    Frames(31);
    EXPECT_TRUE(probe->reloaded.empty());
    // 0.5 s is 32 frames of 1/64 s.
    Frames(1);
    ASSERT_EQ(probe->reloaded.size(), 1u);
    EXPECT_EQ(probe->reloaded[0].frame, requested + 32);

    Weapon* instant = AddWeapon(Details("Instant", R"("weaponReloadTime": 0)"));
    instant->weaponClipRemainingAmmo = 1;
    Reload(instant);
    ASSERT_EQ(probe->reloaded.size(), 2u);
    EXPECT_EQ(probe->reloaded[1].weapon, instant);
    EXPECT_EQ(instant->weaponClipRemainingAmmo, 6);
    EXPECT_FALSE(instant->isWeaponReloading);
}

TEST_F(ReloadWeaponTest, AReloadStoppedByAnotherResumesWithTheTimeItHadLeftWhenItsWeaponIsBack) {
    MakeShooter(Details("Long", R"("weaponReloadTime": 2)"));
    Weapon* other = AddWeapon(Details("Other", R"("weaponReloadTime": 0.25)"));
    weapon->weaponClipRemainingAmmo = 0;
    Reload(weapon);
    Frames(96);  // 1.5 s
    PutInHand(other);
    // Put away, the reload carries on; a request for the other weapon then stops it where it is.
    Frames(10);
    Reload(other);
    const float progress = weapon->weaponReloadTimer;
    // One step of the reload in the request itself, then one per frame.
    EXPECT_NEAR(progress, 107.f / 64, 1e-5);
    Frames(16 + 300);
    EXPECT_TRUE(weapon->isWeaponReloading);
    EXPECT_FLOAT_EQ(weapon->weaponReloadTimer, progress);
    ASSERT_EQ(probe->reloaded.size(), 1u);
    EXPECT_EQ(probe->reloaded[0].weapon, other);

    // Taken up again, it plays its sound again and needs only the rest.
    Frames(10);
    ASSERT_EQ(ActiveSounds(), 0);
    const uint64_t resumed = FrameNumber();
    PutInHand(weapon);
    EXPECT_EQ(ActiveSounds(), 1);
    Frames(40);
    ASSERT_EQ(probe->reloaded.size(), 2u);
    EXPECT_EQ(probe->reloaded[1].weapon, weapon);
    EXPECT_EQ(probe->reloaded[1].frame, resumed + (128 - 107));
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 6);

    // A weapon whose reload finished while put away starts nothing when it comes back.
    PutInHand(other);
    PutInHand(weapon);
    Frames(40);
    EXPECT_EQ(probe->reloaded.size(), 2u);
}

}  // namespace
}  // namespace mh
