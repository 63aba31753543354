// The end of the game: the loss and the win with their messages, the rank against the stored table and the
// entry stored, the restart, an end that nothing may overwrite or run twice, a level that cannot be built,
// and the fades the sequences share.

#include <gtest/gtest.h>

#include <string>

#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "flow/FlowFixture.h"
#include "flow/GameManager.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "ui/HighScoreManager.h"
#include "ui/HighScoresFile.h"

namespace mh::flowtest {
namespace {

const ScoreList& Table() {
    return HighScoreManager::Instance()->GetHighScores().scoreList;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST_F(FlowTest, TheLossRanksTheScoreStoresItAndRestartsOnThePress) {
    LoadGame({kFightLevel});
    Frames(1);
    StaticEventHandler::CallPointsScoredEvent(1234567);
    KillPlayer();
    EXPECT_EQ(gameManager->gameState, GameState::gameLost);
    EXPECT_TRUE(gameManager->IsGameOver());
    Frames(1);
    EXPECT_EQ(gameManager->previousGameState, GameState::gameLost);
    EXPECT_TRUE(PlayerHeld());

    // Ranked first in the empty table at once; the high-score name is the character's, in capitals, since
    // no name was typed.
    ASSERT_EQ(Table().size(), 1u);
    EXPECT_EQ(Table()[0].playerName, "ROGUE");
    EXPECT_EQ(Table()[0].levelDescription, "LEVEL 1 - THE TEST CRYPT");
    EXPECT_EQ(Table()[0].playerScore, 1234567);
    HighScores stored;
    std::string error;
    ASSERT_EQ(ReadHighScoresFile(HighScoresFilePath(), stored, error), HighScoresFileStatus::Read) << error;
    EXPECT_EQ(stored.scoreList.size(), 1u);

    ASSERT_TRUE(RunUntil([&] { return !Message().empty(); }));
    EXPECT_EQ(Message(), "BAD LUCK ! YOU HAVE SUCCUMBED TO THE DUNGEON");
    ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "YOU SCORED"); }));
    EXPECT_EQ(Message(), "YOU SCORED 1,234,567\n\nYOUR SCORE IS RANKED 1 IN THE TOP 100");
    EXPECT_FALSE(Shown("ResetBtn"));
    ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "PRESS"); }));
    EXPECT_EQ(Message(), "PRESS BUTTON TO RESTART THE GAME");
    EXPECT_TRUE(Shown("ResetBtn"));
    Frames(120);
    EXPECT_EQ(gameManager->gameState, GameState::gameLost);

    // "confirm" presses the restart button too (pads and keyboards have no pointer). The game has no main
    // menu to go to unless one was authored: then a new run of the game scene, with a fresh seed.
    std::string why;
    const bool hasMainMenu = !Assets::Locate("scenes/MainMenuScene.json", why).empty();
    const uint64_t seed = world.runSeed();
    Weak<GameManager> oldManager(gameManager);
    Press("confirm");
    ASSERT_TRUE(RunUntil([&] { return !oldManager; }, 10));
    if (hasMainMenu) {
        EXPECT_NE(world.GetScene("MainMenuScene"), nullptr);
    } else {
        EXPECT_NE(world.GetScene("MainGameScene"), nullptr);
        EXPECT_NE(world.runSeed(), seed);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "seed " + std::to_string(world.runSeed())));
        EXPECT_NE(GameManager::Instance(), nullptr);
    }
}

TEST_F(FlowTest, WithAMainMenuTheRestartGoesThereAndThePressEndsTheScoreMessageAtOnce) {
    WriteAsset("scenes/MainMenuScene.json", R"({"entities": [{"name": "Menu"}]})");
    LoadGame({kEmptyLevel});
    Frames(2);
    ASSERT_EQ(gameManager->gameState, GameState::gameWon);
    ASSERT_EQ(gameManager->previousGameState, GameState::gameWon);
    // Won on its first frame: the level title still shows, and the win waits for it.
    EXPECT_EQ(Message(), "LEVEL 1\n\nQUIET CELLAR");
    ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "WELL DONE"); }));
    EXPECT_EQ(Message(), "WELL DONE ! YOU HAVE DEFEATED THE DUNGEON");
    ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "YOU SCORED"); }));
    EXPECT_EQ(Message(), "YOU SCORED 0\n\nYOUR SCORE IS RANKED 1 IN THE TOP 100");

    // Pressed during the score: that message ends a frame later, and the prompt one frame after it shows.
    gameManager->ResetLevel();
    Frames(2);
    EXPECT_EQ(Message(), "PRESS BUTTON TO RESTART THE GAME");
    Frames(1);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(gameManager->gameState, GameState::restartGame);
    Frames(1);
    EXPECT_NE(world.GetScene("MainMenuScene"), nullptr);
    EXPECT_EQ(GameManager::Instance(), nullptr);
}

TEST_F(FlowTest, TheRankComesFromTheStoredTable) {
    HighScores full;
    // 599 down to 500.
    for (int i = 0; i < 100; ++i)
        full.scoreList.Add(Score{"OLD" + std::to_string(i), "LEVEL 1 - X", 599 - i});
    const struct Case {
        const char* name;
        bool fullTable;
        int points;
        std::string rankText;
        size_t entries;
        int newEntryAt;  // -1: not stored
    } cases[] = {
        {"an empty table and no points", false, 0, "YOUR SCORE IS RANKED 1 IN THE TOP 100", 1, 0},
        {"a tie with the last of a full table", true, 500, "YOUR SCORE IS RANKED 100 IN THE TOP 100", 100,
         99},
        {"below the last of a full table", true, 499, "YOUR SCORE ISN'T RANKED IN THE TOP 100", 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        if (c.fullTable)
            ASSERT_TRUE(WriteHighScoresFile(HighScoresFilePath(), full, error)) << error;
        else
            std::filesystem::remove(HighScoresFilePath());
        LoadGame({kFightLevel});
        Frames(1);
        StaticEventHandler::CallPointsScoredEvent(c.points);
        KillPlayer();
        Frames(1);
        ASSERT_EQ(Table().size(), c.entries);
        for (size_t i = 0; i < Table().size(); ++i)
            EXPECT_EQ(Table()[i].playerName == "ROGUE", int(i) == c.newEntryAt) << i;
        ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "YOU SCORED"); }));
        EXPECT_EQ(Message(), "YOU SCORED " + std::to_string(c.points) + "\n\n" + c.rankText);
    }
}

TEST_F(FlowTest, TheEndOfTheGameIsFinal) {
    // A shot in flight kills the last enemy after the player died: the check leaves the loss alone, and
    // the points no longer count.
    LoadGame({kFightLevel});
    Frames(1);
    KillPlayer();
    for (Room& room : DungeonBuilder::Instance()->dungeonBuilderRoomDictionary)
        room.isClearedOfEnemies = true;
    StaticEventHandler::CallPointsScoredEvent(10);
    StaticEventHandler::CallRoomEnemiesDefeatedEvent(gameManager->GetCurrentRoom());
    EXPECT_EQ(gameManager->gameState, GameState::gameLost);
    EXPECT_EQ(gameManager->GetGameScore(), 0);
    Frames(1);
    EXPECT_EQ(gameManager->previousGameState, GameState::gameLost);

    // Two deaths before the state handling: the loss sequence still runs, once.
    LoadGame({kFightLevel});
    Frames(1);
    KillPlayer();
    KillPlayer();
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
    Frames(1);
    EXPECT_EQ(gameManager->previousGameState, GameState::gameLost);
    ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "BAD LUCK"); }));
    EXPECT_EQ(Table().size(), 2u);

    // A death after the win: the won sequence goes on, and the score is stored once.
    LoadGame({kEmptyLevel});
    Frames(2);
    ASSERT_EQ(gameManager->previousGameState, GameState::gameWon);
    EXPECT_EQ(Table().size(), 3u);
    KillPlayer();
    Frames(1);
    EXPECT_EQ(gameManager->gameState, GameState::gameWon);
    ASSERT_TRUE(RunUntil([&] { return StartsWith(Message(), "PRESS"); }));
    EXPECT_EQ(Table().size(), 3u);
}

TEST_F(FlowTest, ALevelThatCannotBeBuiltSaysSoAndOffersTheRestart) {
    LoadGame({kBrokenLevel});
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't build dungeon from specified rooms and node graphs"));
    EXPECT_EQ(Message(), "THE DUNGEON COULD NOT BE BUILT\n\nPRESS BUTTON TO RESTART THE GAME");
    EXPECT_EQ(OverlayAlpha(), 1);
    EXPECT_TRUE(Shown("ResetBtn"));
    EXPECT_TRUE(PlayerHeld());
    Frames(60);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    Press("confirm");
    EXPECT_TRUE(gameManager->isReset);
    EXPECT_EQ(gameManager->gameState, GameState::restartGame);
}

TEST_F(FlowTest, OneFadeAtATimeAndOneOfNoTimeEndsAtOnce) {
    LoadGame({kFightLevel});
    WaitForTitle();
    Image* background = gameManager->fadeOverlay->entity().GetComponent<Image>();

    // No time to spread over: the target at once, even while game time stands still.
    Time::SetTimeScale(0);
    gameManager->StartRoutine(gameManager->Fade(0.2f, 0.7f, 0, GameManager::kDim));
    EXPECT_EQ(OverlayAlpha(), 0.7f);
    EXPECT_FALSE(gameManager->isFading);
    EXPECT_EQ(background->color.a, GameManager::kDim.a);
    Time::SetTimeScale(1);

    // A new fade ends the running one where it is.
    // Its first step runs as it starts: 64 steps of 1/64 s make half of the two seconds.
    RoutineHandle slow = gameManager->StartRoutine(gameManager->Fade(0, 1, 2, GameManager::kBlack));
    Frames(63);
    EXPECT_EQ(OverlayAlpha(), 0.5f);
    EXPECT_TRUE(gameManager->isFading);
    gameManager->StartRoutine(gameManager->Fade(1, 0, 0, GameManager::kBlack));
    Frames(1);
    EXPECT_FALSE(world.scheduler().IsRunning(slow));
    Frames(100);
    EXPECT_EQ(OverlayAlpha(), 0);
    EXPECT_FALSE(gameManager->isFading);
}

}  // namespace
}  // namespace mh::flowtest
