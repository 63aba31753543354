// The enemy's chase: when it starts, on which frames it searches, how it walks the path, what it walks to
// when the player's cell is blocked, and what it does when no path can be found.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EnemyFixtures.h"
#include "core/Settings.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovementAI.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

static void PrintTo(const Vector3Int& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

namespace {

const test::RoomPlan kOpenRoom{{
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
}};

class EnemyMovementAITest : public test::EnemyTest {
protected:
    // Spawn number 10: the enemy may search on frames 10, 70, 130, 190, …
    Enemy* MakeChaser(Vector3 position, float moveSpeed, const std::string& fields = "") {
        Enemy* enemy = MakeEnemy(MakeDetails(fields), position, 10);
        if (enemy) enemy->enemyMovementAI->moveSpeed = moveSpeed;
        return enemy;
    }
    // The frames on which the enemy built a path: its cooldown stands at the full 2 s right after one.
    std::vector<uint64_t> RunRecordingBuilds(Enemy* enemy, int frames,
                                             const std::function<void()>& at75 = {}) {
        std::vector<uint64_t> builds;
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (enemy->enemyMovementAI->currentEnemyPathRebuildCooldown == Settings::enemyPathRebuildCooldown)
                builds.push_back(FrameNumber());
            if (FrameNumber() == 75 && at75) at75();
        }
        return builds;
    }
    // The player stands in the way of nothing: its body is switched off.
    void GhostPlayer() {
        if (auto* body = player->GetComponent<CircleCollider2D>()) body->SetEnabled(false);
    }
    // Runs 200 frames from the start of the world with the player 10 cells away, moving it 3.5 units on
    // frame 75 when asked, and checks the frames of the searches.
    void ExpectSearchesOn(bool playerMoves, const std::vector<uint64_t>& expected) {
        MakeRoom(kOpenRoom);
        GhostPlayer();
        PutPlayer({12.5f, 6.5f, 0});
        Enemy* enemy = MakeChaser({2.5f, 2.5f, 0}, 1.f);
        ASSERT_NE(enemy, nullptr);
        const std::vector<uint64_t> builds = RunRecordingBuilds(enemy, 200, [&] {
            if (playerMoves) PutPlayer({12.5f, 3.0f, 0});
        });
        EXPECT_EQ(builds, expected);
        test::EnemyProbe* probe = ProbeOf(enemy);
        ASSERT_FALSE(probe->moves.empty());
        EXPECT_EQ(probe->moves.front(), 10u);
        // A new path replaces the walk: one idle just before it, in the same frame.
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(probe->CountIn(probe->idles, expected[1], expected[1]), 1u);
    }
};

// The cooldown set on frame 10 runs out on frame 138; slots 70 and 130 come too early.
TEST_F(EnemyMovementAITest, WithThePlayerStillItSearchesOnItsSlotOnceTheCooldownIsOver) {
    ExpectSearchesOn(false, {10, 190});
}

// 3.5 units from where the player stood at the last search: the next slot searches whatever the cooldown.
TEST_F(EnemyMovementAITest, APlayerWhoMovedFarEnoughIsSearchedForOnTheNextSlot) {
    ExpectSearchesOn(true, {10, 130});
}

TEST_F(EnemyMovementAITest, TheChaseStartsOnlyStrictlyInsideTheChaseDistance) {
    MakeRoom(kOpenRoom);
    struct Case {
        float distance;
        bool chases;
    };
    for (Case c : {Case{5.f, false}, Case{4.99f, true}}) {
        PutPlayer({2.5f + c.distance, 2.5f, 0});
        Enemy* enemy = MakeChaser({2.5f, 2.5f, 0}, 1.f, R"("chaseDistance": 5)");
        ASSERT_NE(enemy, nullptr);
        // A whole round of slots.
        Frames(61);
        EXPECT_EQ(enemy->enemyMovementAI->chasePlayer, c.chases) << c.distance;
        EXPECT_EQ(ProbeOf(enemy)->moves.empty(), !c.chases) << c.distance;
        world.Destroy(&enemy->entity());
        Frame();
    }
}

TEST_F(EnemyMovementAITest, WalksCellCentreByCellCentreToThePlayersCellAndIdlesThere) {
    MakeRoom(kOpenRoom);
    GhostPlayer();
    PutPlayer({8.7f, 2.3f, 0});
    Enemy* enemy = MakeChaser({2.5f, 2.5f, 0}, 6.f);
    ASSERT_NE(enemy, nullptr);
    Frames(120);
    test::EnemyProbe* probe = ProbeOf(enemy);
    ASSERT_FALSE(probe->moveArgs.empty());
    std::set<std::pair<float, float>> targets;
    for (const MovementToPositionArgs& m : probe->moveArgs) {
        EXPECT_FALSE(m.isRolling);
        EXPECT_FLOAT_EQ(m.moveSpeed, 6.f);
        EXPECT_NEAR(m.moveDirection.Magnitude(), 1.f, 1e-5f);
        targets.insert({m.movePosition.x, m.movePosition.y});
    }
    // Six cells to the right: each cell centre on the way is a target, never the enemy's own first cell.
    EXPECT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets.count({2.5f, 2.5f}), 0u);
    EXPECT_EQ(targets.count({8.5f, 2.5f}), 1u);
    EXPECT_LE(Vector2::Distance(enemy->transform().position().xy(), {8.5f, 2.5f}),
              EnemyMovementAI::kReachedDistance);
    ASSERT_FALSE(probe->idles.empty());
    EXPECT_GT(probe->idles.back(), probe->moves.back());
}

TEST_F(EnemyMovementAITest, StandingOnThePlayersCellItIdlesAtOnce) {
    MakeRoom(kOpenRoom);
    GhostPlayer();
    PutPlayer({5.8f, 5.2f, 0});
    Enemy* enemy = MakeChaser({5.5f, 5.5f, 0}, 6.f);
    ASSERT_NE(enemy, nullptr);
    Frames(12);
    test::EnemyProbe* probe = ProbeOf(enemy);
    EXPECT_TRUE(probe->moves.empty());
    EXPECT_EQ(probe->idles, std::vector<uint64_t>{10});
}

TEST_F(EnemyMovementAITest, APathThatCanNoLongerBeFoundLeavesTheWalkOnItsOldPath) {
    Room& room = MakeRoom(kOpenRoom);
    GhostPlayer();
    PutPlayer({12.5f, 6.5f, 0});
    Enemy* enemy = MakeChaser({2.5f, 2.5f, 0}, 1.f);
    ASSERT_NE(enemy, nullptr);
    Frames(150);
    // Walls all round the player's cell: its own cell stays open, so it stays the target, now unreachable.
    InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) instantiatedRoom->aStarMovementPenalty[size_t(12 + dx) * 10 + size_t(6 + dy)] = 0;
    test::EnemyProbe* probe = ProbeOf(enemy);
    const size_t idlesBefore = probe->idles.size();
    Frames(40);
    ASSERT_EQ(FrameNumber(), 190u);
    EXPECT_FALSE(enemy->enemyMovementAI->movementSteps.has_value());
    EXPECT_EQ(probe->idles.size(), idlesBefore + 1);
    EXPECT_EQ(probe->idles.back(), 190u);
    const Vector3 before = enemy->transform().position();
    Frames(10);
    EXPECT_EQ(probe->CountIn(probe->moves, 191, 200), 10u);
    EXPECT_GT(Vector3::Distance(before, enemy->transform().position()), 0.1f);
}

// y up: the bottom string is row 0. 'o' is floor under a movable prop, 's' a spawn cell.
TEST_F(EnemyMovementAITest, BlockedPlayerCellsAreWalkedAroundOrFallBackOnASpawnCell) {
    struct Case {
        const char* name;
        test::RoomPlan room;
        Vector3 player;
        std::set<std::pair<int, int>> allowed;  // empty: no target at all
    };
    const Case cases[] = {
        {"an open cell is its own target", {{"......", "......", "......"}}, {3.5f, 1.5f, 0}, {{3, 1}}},
        {"a prop: an open neighbour",
         {{"......", "..#o#.", "..###."}},
         {3.5f, 1.5f, 0},
         {{2, 2}, {3, 2}, {4, 2}}},
        {"a doorway outside the room counts as blocked",
         {{"......", "......", "......"}},
         {-0.5f, 1.5f, 0},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"walled in with spawn cells", {{"###...", "#o#s..", "###.s."}}, {1.5f, 1.5f, 0}, {{3, 1}, {4, 0}}},
        {"walled in without spawn cells", {{"###...", "#o#...", "###..."}}, {1.5f, 1.5f, 0}, {}},
    };
    for (const Case& c : cases) {
        Room& room = MakeRoom(c.room);
        PutPlayer(c.player);
        Enemy* enemy = MakeChaser({5.5f, 2.5f, 0}, 1.f);
        ASSERT_NE(enemy, nullptr);
        for (int draw = 0; draw < 12; ++draw) {
            std::optional<Vector3Int> target =
                enemy->enemyMovementAI->GetNearestNonObstaclePlayerPosition(room);
            if (c.allowed.empty()) {
                EXPECT_FALSE(target.has_value()) << c.name;
            } else {
                ASSERT_TRUE(target.has_value()) << c.name;
                EXPECT_EQ(c.allowed.count({target->x, target->y}), 1u)
                    << c.name << ": " << testing::PrintToString(*target);
            }
        }
        world.Destroy(&enemy->entity());
        Frame();
    }
}

TEST_F(EnemyMovementAITest, WithNothingToWalkToItIdlesOnItsSlot) {
    MakeRoom({{"###...", "#o#...", "###..."}});
    PutPlayer({1.5f, 1.5f, 0});
    Enemy* enemy = MakeChaser({4.5f, 1.5f, 0}, 1.f);
    ASSERT_NE(enemy, nullptr);
    Frames(75);
    test::EnemyProbe* probe = ProbeOf(enemy);
    EXPECT_TRUE(probe->moves.empty());
    EXPECT_EQ(probe->idles, std::vector<uint64_t>{10});
    EXPECT_FALSE(enemy->enemyMovementAI->movementSteps.has_value());
}

}  // namespace
}  // namespace mh
