// The game manager's score and multiplier from the static events, and the end of the game when the
// player is destroyed.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "HealthFixtures.h"
#include "combat/Health.h"
#include "core/StaticEventHandler.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "player/Player.h"

namespace mh {
namespace {

// Gathers every score announcement beside a live game manager, so tests can check both the
// manager's values and what it told others.
class GameManagerScoreTest : public test::HealthTest {
protected:
    GameManagerScoreTest() {
        // Subscribed before the manager exists. The tests count announcements exactly, so they
        // also show that creating the manager and its first frame announce nothing.
        StaticEventHandler::OnScoreChanged.Subscribe(this, &GameManagerScoreTest::OnScoreChanged);
        gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
        Frame();
    }
    ~GameManagerScoreTest() override {
        // The event is static and outlives the fixture; left subscribed, it would call into a
        // destroyed object during the next test.
        StaticEventHandler::OnScoreChanged.Unsubscribe(this, &GameManagerScoreTest::OnScoreChanged);
    }
    void OnScoreChanged(const ScoreChangedArgs& args) { announced.push_back(args); }

    GameManager* gameManager = nullptr;
    std::vector<ScoreChangedArgs> announced;
};

TEST_F(GameManagerScoreTest, PointsAreMultipliedAndEveryChangeIsAnnounced) {
    EXPECT_EQ(gameManager->GetGameScore(), 0);
    EXPECT_EQ(gameManager->GetScoreMultiplier(), 1);
    // Two raises take the multiplier from 1 to 3, so the 10 points count 30. Both raises are
    // announced with the score still at 0.
    StaticEventHandler::CallMultiplierEvent(true);
    StaticEventHandler::CallMultiplierEvent(true);
    StaticEventHandler::CallPointsScoredEvent(10);
    EXPECT_EQ(gameManager->GetGameScore(), 30);
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[0].score, 0);
    EXPECT_EQ(announced[0].multiplier, 2);
    EXPECT_EQ(announced[1].multiplier, 3);
    EXPECT_EQ(announced[2].score, 30);
    EXPECT_EQ(announced[2].multiplier, 3);
}

TEST_F(GameManagerScoreTest, TheMultiplierStaysWithinOneAndThirtyAndEveryChangeIsAnnouncedEvenWhenUndone) {
    StaticEventHandler::CallMultiplierEvent(false);
    EXPECT_EQ(gameManager->GetScoreMultiplier(), 1);
    for (int i = 0; i < 40; ++i)
        StaticEventHandler::CallMultiplierEvent(true);
    EXPECT_EQ(gameManager->GetScoreMultiplier(), 30);
    // One lowering and 40 raises make 41. Index 0 is the lowering that stayed at 1, index 29 is
    // the 29th raise, which reaches 30, and the 11 after it repeat 30.
    ASSERT_EQ(announced.size(), 41u);
    EXPECT_EQ(announced.front().multiplier, 1);
    EXPECT_EQ(announced[29].multiplier, 30);
    EXPECT_EQ(announced.back().multiplier, 30);
    StaticEventHandler::CallMultiplierEvent(false);
    EXPECT_EQ(gameManager->GetScoreMultiplier(), 29);
}

TEST_F(GameManagerScoreTest, TheProductAndTheScoreGoPastThe32BitRangeWithoutWrapping) {
    for (int i = 0; i < 29; ++i)
        StaticEventHandler::CallMultiplierEvent(true);
    constexpr int kMaxPoints = std::numeric_limits<int32_t>::max();
    StaticEventHandler::CallPointsScoredEvent(kMaxPoints);
    StaticEventHandler::CallPointsScoredEvent(kMaxPoints);
    // Widened before multiplying, so the expected value cannot overflow itself: 2 × 2147483647 ×
    // 30 = 128849018820. A single product is already past 32 bits.
    const int64_t expected = 2 * int64_t(kMaxPoints) * 30;
    EXPECT_EQ(gameManager->GetGameScore(), expected);
    EXPECT_EQ(announced.back().score, expected);
}

TEST_F(GameManagerScoreTest, ThePlayersDeathSwitchesThePlayerOffAndLosesTheGame) {
    Player* player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->health, nullptr);
    EXPECT_GT(player->health->currentHealth, 0);
    // Set by hand so that the previous state checked below has a known value.
    gameManager->gameState = GameState::engagingEnemies;
    InFrame([&] { player->health->TakeDamage(player->health->currentHealth); });
    EXPECT_FALSE(player->entity().activeSelf());
    EXPECT_EQ(gameManager->gameState, GameState::gameLost);
    EXPECT_EQ(gameManager->previousGameState, GameState::engagingEnemies);
    // The player is switched off, not destroyed, so the pointer stays valid.
    EXPECT_EQ(gameManager->GetPlayer(), player) << "the player stays in the scene";
}

}  // namespace
}  // namespace mh
