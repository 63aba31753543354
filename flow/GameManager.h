#pragma once
// Runs one game: the game state and the current room. There is one in the game scene, reached through
// GameManager::Instance().
//
// It holds the state values, the public gameState and previousGameState that other parts read and write,
// and the current and previous room, which follow every room change. It makes the player from the chosen
// character when it is created, and its first frame builds the first level and puts the player in the
// entrance. It keeps the score and the multiplier: points scored add points × multiplier (in 64 bits, so
// neither the product nor the score wraps), hits and misses move the multiplier within 1 … 30, and every
// change is announced as a score change. The player's destroyed event ends the game: gameLost.

#include <cstdint>
#include <span>
#include <vector>

#include "core/SingletonComponent.h"
#include "core/StaticEventHandler.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Object.h"

namespace mh {

class DestroyedEvent;
class Player;
struct DestroyedEventArgs;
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

    // Highest and lowest multiplier.
    static constexpr int maxScoreMultiplier = 30;
    static constexpr int minScoreMultiplier = 1;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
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

    int64_t GetGameScore() const { return gameScore_; }
    int GetScoreMultiplier() const { return scoreMultiplier_; }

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
    void StaticEventHandler_OnPointsScored(const PointsScoredArgs& pointsScoredArgs);
    void StaticEventHandler_OnMultiplier(const MultiplierArgs& multiplierArgs);
    void DestroyedEvent_OnDestroyed(DestroyedEvent& destroyedEvent,
                                    const DestroyedEventArgs& destroyedEventArgs);

    // Rooms belong to the dungeon builder's room map; a new level's build frees them, so both are
    // forgotten before it, and the build makes the new entrance current.
    Room* currentRoom_ = nullptr;
    Room* previousRoom_ = nullptr;
    const PlayerDetailsSO* playerDetails_ = nullptr;
    Weak<Player> player_;
    // The channel subscribed to, kept so the subscription can end even after the player has gone.
    Weak<DestroyedEvent> playerDestroyedEvent_;
    int64_t gameScore_ = 0;
    int scoreMultiplier_ = 1;
};

}  // namespace mh
