#pragma once
// Runs one game: the game state and the current room. There is one in the game scene, reached through
// GameManager::Instance().
//
// So far it holds what the rooms in play need: the state values, the public gameState and
// previousGameState that other parts read and write, and the current and previous room, which follow
// every room change; and the start of a game: it makes the player from the chosen character when it is
// created, and its first frame builds the first level and puts the player in the entrance. The rest of
// the state machine (score and multiplier, pause and overview keys, the completion check and the timed
// sequences) arrives with the game-flow work, which grows this same class.

#include <cstdint>
#include <span>
#include <vector>

#include "core/SingletonComponent.h"
#include "core/StaticEventHandler.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Object.h"

namespace mh {

class Player;
struct DungeonLevelSO;
struct PlayerDetailsSO;
struct Room;

// Stored as a 32-bit integer; the values are fixed.
enum class GameState : int32_t {
    gameStarted = 0,
    playingLevel = 1,
    engagingEnemies = 2,
    bossStage = 3,
    engagingBoss = 4,
    levelCompleted = 5,
    gameWon = 6,
    gameLost = 7,
    gamePaused = 8,
    dungeonOverviewMap = 9,
    restartGame = 10
};

inline std::span<const EnumName<GameState>> EnumNames(GameState*) {
    static const EnumName<GameState> names[] = {{GameState::gameStarted, "gameStarted"},
                                                {GameState::playingLevel, "playingLevel"},
                                                {GameState::engagingEnemies, "engagingEnemies"},
                                                {GameState::bossStage, "bossStage"},
                                                {GameState::engagingBoss, "engagingBoss"},
                                                {GameState::levelCompleted, "levelCompleted"},
                                                {GameState::gameWon, "gameWon"},
                                                {GameState::gameLost, "gameLost"},
                                                {GameState::gamePaused, "gamePaused"},
                                                {GameState::dungeonOverviewMap, "dungeonOverviewMap"},
                                                {GameState::restartGame, "restartGame"}};
    return names;
}

class GameManager : public SingletonComponent<GameManager> {
public:
    // The current state and the one to go back to after the pause menu or the overview map. The enemy
    // spawner and the overview map write them too.
    GameState gameState = GameState::gameStarted;
    GameState previousGameState = GameState::gameStarted;

    // Authored: the levels in playing order, and the index of the one played first.
    std::vector<const DungeonLevelSO*> dungeonLevelList;
    int currentDungeonLevelListIndex = 0;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The player made from the chosen character when the manager was created; null without one.
    Player* GetPlayer() const;
    // dungeonLevelList[currentDungeonLevelListIndex], or null outside the list.
    const DungeonLevelSO* GetCurrentDungeonLevel() const;

    // previousRoom = currentRoom; currentRoom = room. The dungeon builder makes a level's entrance
    // current through this while it builds.
    void SetCurrentRoom(Room* room);
    Room* GetCurrentRoom() const { return currentRoom_; }
    Room* GetPreviousRoom() const { return previousRoom_; }

private:
    // Creation: the player entity from the chosen character's template, with its starting weapons and
    // health.
    void InstantiatePlayer();
    // The state's work of the frame. So far the start of the game: the first frame plays the first level.
    void HandleGameState();
    // Builds the level (which makes its entrance current), announces the room change and puts the player
    // on the entrance's spawn cell nearest the room's centre.
    void PlayDungeonLevel(int dungeonLevelListIndex);

    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);

    // Rooms belong to the dungeon builder's room map; a new level's build replaces them, and the build
    // makes the new entrance current.
    Room* currentRoom_ = nullptr;
    Room* previousRoom_ = nullptr;
    const PlayerDetailsSO* playerDetails_ = nullptr;
    Weak<Player> player_;
};

}  // namespace mh
