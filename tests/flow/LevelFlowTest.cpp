// A level from its title to its end: the title's timeline to the frame, the completion check at every
// level start, the boss stage after the title, and the level end's wait for "confirm".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "flow/FlowFixture.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "rooms/InstantiatedRoom.h"

namespace mh::flowtest {
namespace {

TEST_F(FlowTest, TheLevelTitleShowsForTwoSecondsAndAFrameThenTheLevelFadesInOverTwoSeconds) {
    // The third of three levels: its number, an empty line and its name in capitals.
    LoadGame({kEmptyLevel, kEmptyLevel2, kFightLevel}, 2);
    const std::string title = "LEVEL 3\n\nTHE TEST CRYPT";
    struct Step {
        uint64_t frame;
        std::string message;
        float alpha;
        bool held;
        bool fading;
    } steps[] = {
        // Black at once, the title and the player held.
        {1, title, 1, true, false},
        {129, title, 1, true, false},
        // 128 frames of 1/64 s and one more: the title goes, the player is free, the fade begins.
        {130, "", 1 - 1.f / 128, false, true},
        {193, "", 0.5f, false, true},
        {257, "", 0, false, true},
        // The fade's loop runs once more at its end before it is over.
        {258, "", 0, false, true},
        {259, "", 0, false, false},
    };
    for (const Step& step : steps) {
        Frames(int(step.frame - world.time().frameCount));
        SCOPED_TRACE("frame " + std::to_string(step.frame));
        ASSERT_EQ(world.time().frameCount, step.frame);
        EXPECT_EQ(Message(), step.message);
        EXPECT_EQ(OverlayAlpha(), step.alpha);
        EXPECT_EQ(PlayerHeld(), step.held);
        EXPECT_EQ(gameManager->isFading, step.fading);
        // The small room holds enemies: the level goes on.
        EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    }
}

TEST_F(FlowTest, TheCompletionCheckRunsOnALevelsFirstFrame) {
    const struct Case {
        const char* name;
        std::vector<std::string> levels;
        GameState state;
    } cases[] = {
        {"a room with enemies", {kFightLevel}, GameState::playingLevel},
        {"the one level with nothing to fight", {kEmptyLevel}, GameState::gameWon},
        {"nothing to fight and a level after it", {kEmptyLevel, kFightLevel}, GameState::levelCompleted},
        {"a boss behind rooms with nothing to fight", {kBossLevel}, GameState::bossStage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadGame(c.levels);
        Frames(1);
        EXPECT_EQ(gameManager->gameState, c.state);
        EXPECT_EQ(gameManager->IsGameOver(), c.state == GameState::gameWon);
        InstantiatedRoom* boss = gameManager->GetBossRoom();
        EXPECT_EQ(boss != nullptr, c.state == GameState::bossStage);
        if (boss) {
            EXPECT_TRUE(boss->entity().activeSelf());
        }
    }
}

TEST_F(FlowTest, TheBossStageWaitsForTheLevelTitle) {
    LoadGame({kBossLevel});
    Frames(1);
    ASSERT_EQ(gameManager->gameState, GameState::bossStage);
    // The title ends on frame 259; two seconds later the two-second dimming, then the message. Without
    // the wait the dimming would darken the title's own fade from black.
    ASSERT_TRUE(RunUntil([&] { return !Message().empty() && Message().rfind("LEVEL", 0) != 0; }));
    EXPECT_EQ(world.time().frameCount, 259u + 128 + 129);
    EXPECT_EQ(Message(),
              "WELL DONE  !  YOU'VE SURVIVED ....SO FAR\n\nNOW FIND AND DEFEAT THE BOSS....GOOD LUCK!");
    EXPECT_EQ(OverlayAlpha(), 1);
    Image* background = gameManager->fadeOverlay->entity().GetComponent<Image>();
    EXPECT_EQ(background->color.a, GameManager::kDim.a);
}

TEST_F(FlowTest, TheLevelEndWaitsForConfirmOutsideThePauseAndTheNextLevelOpensItsBoss) {
    LoadGame({kEmptyLevel, kBossLevel});
    Frames(1);
    ASSERT_EQ(gameManager->gameState, GameState::levelCompleted);
    Frames(1);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);

    // Return during the messages is not read.
    ASSERT_TRUE(RunUntil([&] { return Message().rfind("WELL DONE ", 0) == 0; }));
    EXPECT_EQ(Message(), "WELL DONE ! \n\nYOU'VE SURVIVED THIS DUNGEON LEVEL");
    Press("confirm");
    ASSERT_TRUE(RunUntil([&] { return Message().rfind("COLLECT", 0) == 0; }));
    Press("confirm");
    ASSERT_TRUE(RunUntil([&] { return Shown("ConfirmBtn"); }));
    EXPECT_EQ(gameManager->currentDungeonLevelListIndex, 0);
    EXPECT_EQ(OverlayAlpha(), 0);
    EXPECT_FALSE(PlayerHeld());

    // Paused, "confirm" is pressed and held: it presses the pause menu's selected button (resume), and the
    // level end, whose frame waits go on meanwhile, does not take that press to descend.
    Press("pause");
    ASSERT_EQ(gameManager->gameState, GameState::gamePaused);
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_FALSE(Shown("ConfirmBtn"));
    SetAction("confirm", true);
    Frames(30);
    SetAction("confirm", false);
    Frames(1);
    ASSERT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->currentDungeonLevelListIndex, 0);
    Frames(10);
    EXPECT_EQ(gameManager->currentDungeonLevelListIndex, 0);
    ASSERT_TRUE(Shown("ConfirmBtn"));

    // A tap on the on-screen button descends; the completion check of the new level opens its boss.
    FlowEntity("ConfirmBtn")->GetComponent<Button>()->Press();
    ASSERT_TRUE(RunUntil([&] { return gameManager->currentDungeonLevelListIndex == 1; }, 5));
    Frames(1);
    EXPECT_EQ(Message(), "LEVEL 2\n\nBONE HALL");
    EXPECT_EQ(gameManager->gameState, GameState::bossStage);
    EXPECT_NE(gameManager->GetBossRoom(), nullptr);
    EXPECT_FALSE(Shown("ConfirmBtn"));
}

}  // namespace
}  // namespace mh::flowtest
