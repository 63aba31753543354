// The pause menu and the overview map: the states they hold and give back, the player's control as it
// was, game time, the pause menu's labels and buttons, and the map action with and without a map in the
// scene.

#include <gtest/gtest.h>

#include "flow/FlowFixture.h"
#include "flow/GameManager.h"
#include "flow/IDungeonOverviewMap.h"
#include "platform/headless/InputScript.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "ui/PauseMenuUI.h"

namespace mh::flowtest {
namespace {

// A map that follows the contract and counts the calls.
class CountingMap : public Component, public IDungeonOverviewMap {
public:
    int displayed = 0;
    int cleared = 0;
    void DisplayDungeonOverViewMap() override {
        ++displayed;
        GameManager* gameManager = GameManager::Instance();
        gameManager->previousGameState = gameManager->gameState;
        gameManager->gameState = GameState::dungeonOverviewMap;
        gameManager->GetPlayer()->playerControl->DisablePlayer();
    }
    void ClearDungeonOverViewMap() override {
        ++cleared;
        GameManager* gameManager = GameManager::Instance();
        gameManager->gameState = gameManager->previousGameState;
        gameManager->previousGameState = GameState::dungeonOverviewMap;
        gameManager->GetPlayer()->playerControl->EnablePlayer();
    }
};

TEST_F(FlowTest, ThePauseStopsTimeAndGivesBackTheStateAndTheControlItHad) {
    world.SeedRun(1234567);
    LoadGame({kFightLevel});

    // Paused during the level title: the title stands still, and resuming leaves the player held.
    Frames(10);
    Press("pause");
    ASSERT_EQ(gameManager->gameState, GameState::gamePaused);
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
    EXPECT_TRUE(Shown("PauseMenu"));
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_EQ(FlowEntity("PauseMenu/Panel/Seed")->GetComponent<Text>()->text, "seed 1234567");
    Frames(300);
    EXPECT_EQ(Message(), "LEVEL 1\n\nTHE TEST CRYPT");
    Press("pause");
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->previousGameState, GameState::gamePaused);
    EXPECT_FALSE(Shown("PauseMenu"));
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_TRUE(PlayerHeld());
    WaitForTitle();

    // Every state a pause can begin in comes back exactly, with the player free again; the menu's
    // resume button and the "back" action resume as the pause action does.
    const GameState states[] = {GameState::playingLevel, GameState::engagingEnemies, GameState::bossStage,
                                GameState::engagingBoss};
    for (GameState state : states) {
        SCOPED_TRACE(int(state));
        gameManager->gameState = state;
        Press("pause");
        ASSERT_EQ(gameManager->gameState, GameState::gamePaused);
        EXPECT_EQ(gameManager->previousGameState, state);
        EXPECT_TRUE(PlayerHeld());
        if (state == GameState::engagingEnemies)
            FlowEntity("PauseMenu/Panel/ResumeBtn")->GetComponent<Button>()->Press();
        else
            Press(state == GameState::bossStage ? "back" : "pause");
        Frames(1);
        EXPECT_EQ(gameManager->gameState, state);
        EXPECT_EQ(gameManager->previousGameState, GameState::gamePaused);
        EXPECT_FALSE(PlayerHeld());
        EXPECT_EQ(Time::TimeScale(), 1);
    }

    // Escape and Tab in one frame: the pause wins, and closing it returns to the state played.
    gameManager->gameState = GameState::playingLevel;
    InputScript both;
    const uint64_t next = world.time().frameCount + 1;
    both.Button(next, "pause", true).Button(next, "map", true);
    both.Button(next + 1, "pause", false).Button(next + 1, "map", false);
    backend.SetScript(std::move(both));
    Frames(2);
    EXPECT_EQ(gameManager->gameState, GameState::gamePaused);
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
    Press("pause");
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
}

TEST_F(FlowTest, TheMapShowsWhileItsActionIsHeldAndOnlyWhereItMay) {
    LoadGame({kFightLevel});
    // Not during the level title.
    Frames(5);
    SetAction("map", true);
    Frames(2);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    SetAction("map", false);
    WaitForTitle();

    // Without a map in the scene the manager keeps the state itself.
    SetAction("map", true);
    Frames(1);
    ASSERT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
    EXPECT_TRUE(PlayerHeld());
    Press("pause");
    EXPECT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);
    SetAction("map", false);
    Frames(1);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->previousGameState, GameState::dungeonOverviewMap);
    EXPECT_FALSE(PlayerHeld());

    // Not in a fight, and not while a fade runs.
    for (GameState state : {GameState::engagingEnemies, GameState::engagingBoss}) {
        gameManager->gameState = state;
        Press("map");
        EXPECT_EQ(gameManager->gameState, state);
    }
    gameManager->gameState = GameState::bossStage;
    gameManager->StartRoutine(gameManager->Fade(0, 0, 1, GameManager::kBlack));
    Press("map");
    EXPECT_EQ(gameManager->gameState, GameState::bossStage);

    // A map component takes the calls.
    WaitForTitle();
    CountingMap* map = world.CreateEntity("Map")->AddComponent<CountingMap>();
    SetAction("map", true);
    Frames(1);
    EXPECT_EQ(map->displayed, 1);
    EXPECT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);
    SetAction("map", false);
    Frames(1);
    EXPECT_EQ(map->cleared, 1);
    EXPECT_EQ(gameManager->gameState, GameState::bossStage);

    // Dying with the map open closes it first.
    SetAction("map", true);
    Frames(1);
    ASSERT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);
    KillPlayer();
    EXPECT_EQ(map->cleared, 2);
    EXPECT_EQ(gameManager->gameState, GameState::gameLost);
    EXPECT_EQ(gameManager->previousGameState, GameState::bossStage);
}

}  // namespace
}  // namespace mh::flowtest
