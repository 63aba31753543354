// The enemy's bursts at 1/64 s frames, its range measured from the enemy and its line of sight cast from
// the shoot point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnemyFixtures.h"
#include "core/HelperUtilities.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyWeaponAI.h"
#include "platform/runtime/Entity.h"
#include "player/Player.h"

namespace mh {
namespace {

class EnemyWeaponAITest : public test::EnemyTest {
protected:
    EnemyWeaponAITest() {
        MakeRoom({{"....................", "....................", "...................."}});
    }

    // Where the enemy aims at the player standing where it stands now.
    Vector3 Target(Enemy* enemy) {
        return enemy->GetComponent<EnemyWeaponAI>()->PlayerTargetPosition(*player);
    }
};

// A pause of 0.5 s and a burst of 1 s: the pause counts down on frames 1 … 32 (its timer reaches 0 on frame
// 32, which is not below 0); frames 33 … 97 aim and fire (the burst timer, read before it is reduced, runs
// 1, 63/64, …, 0); frame 98 draws the next pause and burst and does nothing else; the next burst begins on
// frame 131.
TEST_F(EnemyWeaponAITest, BurstsAndPausesFallOnExactFrames) {
    PutPlayer({6, 1.5f, 0});
    Enemy* enemy =
        MakeEnemy(MakeDetails(R"("firingIntervalMin": 0.5, "firingIntervalMax": 0.5)"), {2, 1.5f, 0});
    ASSERT_NE(enemy, nullptr);
    test::EnemyProbe* probe = ProbeOf(enemy);
    Frames(140);

    EXPECT_EQ(probe->CountIn(probe->aims, 1, 32), 0u);
    EXPECT_EQ(probe->CountIn(probe->aims, 33, 97), 65u);
    EXPECT_EQ(probe->CountIn(probe->aims, 98, 130), 0u);
    EXPECT_EQ(probe->CountIn(probe->aims, 131, 140), 10u);
    // The player is in range: every aim of a burst comes with a fire request.
    EXPECT_EQ(probe->fireRequests, probe->aims);
    ASSERT_FALSE(probe->shots.empty());
    EXPECT_EQ(probe->shots.front(), 34u);
}

TEST_F(EnemyWeaponAITest, EqualBoundsGiveExactlyThatPause) {
    PutPlayer({6, 1.5f, 0});
    Enemy* enemy =
        MakeEnemy(MakeDetails(R"("firingIntervalMin": 0.125, "firingIntervalMax": 0.125)"), {2, 1.5f, 0});
    ASSERT_NE(enemy, nullptr);
    Frame();
    auto* ai = enemy->GetComponent<EnemyWeaponAI>();
    EXPECT_EQ(ai->firingIntervalTimer, 0.125f - kFrame);
    Frames(8);
    EXPECT_EQ(ProbeOf(enemy)->aims.front(), 9u);
}

TEST_F(EnemyWeaponAITest, AimsEveryBurstFrameAtThePlayersBody) {
    PutPlayer({2, 6, 0});
    Enemy* enemy = MakeEnemy(MakeDetails(R"("firingIntervalMin": 0, "firingIntervalMax": 0)"), {2, 1.5f, 0});
    ASSERT_NE(enemy, nullptr);
    Frames(2);
    test::EnemyProbe* probe = ProbeOf(enemy);
    ASSERT_EQ(probe->aimArgs.size(), 2u);
    const AimWeaponEventArgs& aim = probe->aimArgs.back();
    EXPECT_EQ(aim.aimDirection, AimDirection::Up);
    const Vector3 target = Target(enemy);
    // The body is the player's circle, below the sprite's pivot.
    EXPECT_LT(target.y, 6.f);
    EXPECT_FLOAT_EQ(aim.aimAngle,
                    HelperUtilities::GetAngleFromVector(target - enemy->transform().position()));
    EXPECT_FLOAT_EQ(aim.weaponAimDirectionVector.y, target.y - 1.5f);
}

TEST_F(EnemyWeaponAITest, RangeIsMeasuredFromTheEnemyAndIncludesItsEnd) {
    struct Case {
        const char* name;
        float distance;
        bool fires;
    };
    const Case cases[] = {
        {"exactly at range", 10.f, true}, {"just beyond", 10.01f, false}, {"well within", 4, true}};
    const EnemyDetailsSO* details = MakeDetails(R"("firingIntervalMin": 0, "firingIntervalMax": 0)");
    PutPlayer({15, 1.5f, 0});
    for (const Case& c : cases) {
        Enemy* enemy = MakeEnemy(details, {0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        const Vector3 target = Target(enemy);
        enemy->transform().SetPosition({target.x - c.distance, target.y, 0});
        Frames(3);
        test::EnemyProbe* probe = ProbeOf(enemy);
        EXPECT_EQ(probe->aims.size(), 3u) << c.name;
        EXPECT_EQ(probe->fireRequests.empty(), !c.fires) << c.name;
        world.Destroy(&enemy->entity());
        Frame();
    }
}

TEST_F(EnemyWeaponAITest, LineOfSightDecidesWhetherItFires) {
    WriteAsset("data/testWeaponHeldBack.json",
               R"({ "weaponName": "Held back", "weaponCurrentAmmo": "data/testEnemyAmmo.json",
        "weaponShootPosition": [-3, 0, 0], "hasInfiniteAmmo": true, "hasInfiniteClipCapacity": true })");
    struct Case {
        const char* name;
        bool lineOfSightRequired;
        bool wall;
        const char* weapon;
        bool fires;
    };
    const Case cases[] = {
        {"clear view", true, false, "data/testEnemyWeapon.json", true},
        {"a wall between", true, true, "data/testEnemyWeapon.json", false},
        {"a wall between, sight not needed", false, true, "data/testEnemyWeapon.json", true},
        // 8 from the enemy, in range; 11 from the shoot point, beyond the ray.
        {"beyond the ray, within range", true, false, "data/testWeaponHeldBack.json", false},
    };
    PutPlayer({10, 1.5f, 0});
    for (const Case& c : cases) {
        const EnemyDetailsSO* details = MakeDetails(
            std::string(R"("firingIntervalMin": 0, "firingIntervalMax": 0,
            "firingLineOfSightRequired": )") +
            (c.lineOfSightRequired ? "true" : "false") + R"(, "enemyWeapon": ")" + c.weapon + "\"");
        Enemy* enemy = MakeEnemy(details, {0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        const Vector3 target = Target(enemy);
        enemy->transform().SetPosition({target.x - 8, target.y, 0});
        Entity* wall = c.wall ? MakeWall({target.x - 4, target.y}, {1, 3}) : nullptr;
        Frames(4);
        test::EnemyProbe* probe = ProbeOf(enemy);
        EXPECT_EQ(probe->aims.size(), 4u) << c.name;
        EXPECT_EQ(!probe->fireRequests.empty(), c.fires) << c.name;
        world.Destroy(&enemy->entity());
        if (wall) world.Destroy(wall);
        Frame();
    }
}

TEST_F(EnemyWeaponAITest, WithoutAWeaponItAimsButNeverFires) {
    PutPlayer({6, 1.5f, 0});
    Enemy* enemy = MakeEnemy(
        MakeDetails(R"("enemyWeapon": null, "firingIntervalMin": 0, "firingIntervalMax": 0)"), {2, 1.5f, 0});
    ASSERT_NE(enemy, nullptr);
    Frames(10);
    EXPECT_EQ(ProbeOf(enemy)->aims.size(), 10u);
    EXPECT_TRUE(ProbeOf(enemy)->fireRequests.empty());
}

}  // namespace
}  // namespace mh
