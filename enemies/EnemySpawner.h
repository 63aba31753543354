#pragma once
// Fills a room with enemies when the player walks in, and lets the player out when they are all dead.
// There is one in the game scene, reached through EnemySpawner::Instance().
//
// Every room change asks for the room's ambient music. A fighting room (not a corridor, not the entrance)
// that is not yet cleared draws its number of enemies for the current level; then it gets its battle
// music, its doors lock, the game moves to engagingEnemies (engagingBoss in the boss room) and the enemies
// come one at a time, at random spawn cells of the room, a whole number of seconds apart, never more
// alive at once than the room's concurrency limit. Every kill scores the enemy's points. After the last
// one the room is cleared: the state goes back, the doors unlock a second later, the ambient music returns
// and the room's enemies are announced defeated, which the game manager's completion check answers.
//
// Rooms that cannot be fought as authored still end the way every fight ends, so the doors never stay
// shut and the level can always be completed:
//   - a drawn count of 0 clears the room at once and announces it (nothing was locked), so a boss room
//     without enemies still completes the level;
//   - a room without spawn cells clears through the ordinary end of a fight, with one information line;
//   - a pick that gives no enemy (a table with nothing for the level, or an enemy that cannot be made)
//     counts as an enemy spawned and gone at once, with one information line per room visit;
//   - a concurrency limit below 1 is taken as 1, and a spawn interval below 0 as 0.
// Once the game is over (gameLost, gameWon, restartGame) no further enemy comes.
//
// Enemies are children of the spawner's entity, created at the world position of their cell's origin
// corner and initialised in the same call (health, weapon, path slot, materializing).

#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace mh {

class DestroyedEvent;
struct DestroyedEventArgs;
struct DungeonLevelSO;
struct EnemyDetailsSO;
struct Room;
struct RoomChangedEventArgs;
struct RoomEnemySpawnParameters;

class EnemySpawner : public SingletonComponent<EnemySpawner> {
public:
    // The fight of the current room visit; read by tests and the debug tools.
    // Enemies in the room this visit.
    int enemiesToSpawn = 0;
    // Spawned and not yet destroyed.
    int currentEnemyCount = 0;
    // Spawned this visit; also the 1-based spawn number of the latest enemy.
    int enemiesSpawnedSoFar = 0;
    // currentEnemyCount stays below this while enemies are still to come.
    int enemyMaxConcurrentSpawnNumber = 0;
    // The room of the last room change (rooms belong to the dungeon builder's map).
    Room* currentRoom = nullptr;
    // The room's spawn parameters for the current level, or null.
    const RoomEnemySpawnParameters* roomEnemySpawnParameters = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // True while a room fight runs: from the lock until the room is cleared.
    bool isFighting() const { return isFighting_; }

private:
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);
    // Moves the game into its engaging state and starts the waves.
    void SpawnEnemies();
    Routine SpawnEnemiesRoutine();
    // A draw from the room's spawn parameters (min inclusive, max exclusive), at least 1.
    int GetConcurrentEnemies() const;
    // A draw from the room's spawn parameters (min inclusive, max exclusive), whole seconds, at least 0.
    float GetEnemySpawnInterval() const;
    // Creates and initialises one enemy; false when none could be made (it then counts as gone).
    bool CreateEnemy(const EnemyDetailsSO* enemyDetails, Vector3 position);
    void Enemy_OnDestroyed(DestroyedEvent& destroyedEvent, const DestroyedEventArgs& destroyedEventArgs);
    // An enemy of this visit that will never be destroyed in play (a none pick, one that could not be
    // made): the room clears if it was the last.
    void CountEnemyGone();
    // One information line per room visit: a table that fails once fails for every pick.
    void ReportOnce(const std::string& text);
    // All spawned and none alive: the room is cleared.
    void ClearRoomIfDone();
    void RoomEnemiesDefeated();
    // The game has ended, or is ending: nothing more spawns.
    static bool IsGameOver();
    static const DungeonLevelSO* CurrentDungeonLevel();

    RoutineHandle spawnRoutine_;
    bool isFighting_ = false;
    bool reported_ = false;
    // Counts room changes, so a kill is told apart from the kills of an earlier visit.
    int roomVisit_ = 0;
    // The enemies alive and subscribed to, so the subscriptions end with the spawner.
    struct SpawnedEnemy {
        Weak<DestroyedEvent> destroyedEvent;
        const DestroyedEvent* address = nullptr;
        int roomVisit = 0;
    };
    std::vector<SpawnedEnemy> enemyDestroyedEvents_;
};

}  // namespace mh
