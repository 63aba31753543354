/*
 * Runs the fight of a room from the player's entry to the last kill. A room change resets the
 * counters, draws the enemy count, locks the doors and starts a routine that creates enemies one
 * after another. Each death comes back through the enemy's DestroyedEvent, which lowers the alive
 * count the routine waits on. Whether a pick ends in a kill or yields no enemy, the same
 * completion test decides when the room is cleared. A visit number stamped on every spawned enemy
 * keeps deaths from an earlier room out of the current count.
 */
#include "enemies/EnemySpawner.h"

#include <algorithm>
#include <string>

#include "audio/MusicManager.h"
#include "core/DestroyedEvent.h"
#include "core/Settings.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/RandomSpawnableObject.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {
// How the room is named in log lines.
std::string RoomName(const Room& room) {
    return room.roomTemplate ? room.roomTemplate->path : "room template " + room.templateID;
}

void PlayMusic(const MusicTrackSO* track, float fadeOutTime, float fadeInTime) {
    if (MusicManager* music = MusicManager::Instance()) music->PlayMusic(track, fadeOutTime, fadeInTime);
}

// The seconds and fades of the room music requests.
constexpr float kMusicFadeOutTime = 0.2f;
constexpr float kAmbientMusicFadeInTime = 2.0f;
constexpr float kBattleMusicFadeInTime = 0.5f;
}  // namespace

void EnemySpawner::OnEnable() {
    // Two listening spawners would both answer the same room change with waves, so a spawner that
    // is not the registered one stays silent.
    if (IsRegisteredInstance())
        StaticEventHandler::OnRoomChanged.Subscribe(this, &EnemySpawner::StaticEventHandler_OnRoomChanged);
}

void EnemySpawner::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &EnemySpawner::StaticEventHandler_OnRoomChanged);
}

// Enemies that outlive the spawner would otherwise call a handler on a destroyed object. The weak
// references skip those that are already gone.
void EnemySpawner::OnDestroy() {
    for (const SpawnedEnemy& e : enemyDestroyedEvents_)
        if (DestroyedEvent* destroyedEvent = e.destroyedEvent.Get())
            destroyedEvent->OnDestroyed.Unsubscribe(this, &EnemySpawner::Enemy_OnDestroyed);
    enemyDestroyedEvents_.clear();
}

const DungeonLevelSO* EnemySpawner::CurrentDungeonLevel() {
    GameManager* gameManager = GameManager::Instance();
    return gameManager ? gameManager->GetCurrentDungeonLevel() : nullptr;
}

bool EnemySpawner::IsGameOver() {
    GameManager* gameManager = GameManager::Instance();
    // Without a game manager there is no state that could end the game, so spawning goes on.
    if (!gameManager) return false;
    GameState s = gameManager->gameState;
    return s == GameState::gameLost || s == GameState::gameWon || s == GameState::restartGame;
}

void EnemySpawner::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    // A room change ends the last visit; its waves, if any still ran (a new level started mid-fight),
    // would spawn into a room that may no longer exist.
    StopRoutine(spawnRoutine_);
    // Enemies of the last visit now carry an older number, so their deaths leave the count zeroed
    // below alone instead of driving it negative.
    ++roomVisit_;
    isFighting_ = false;
    reported_ = false;
    currentEnemyCount = 0;
    enemiesSpawnedSoFar = 0;
    currentRoom = roomChangedEventArgs.room;
    if (!currentRoom) return;

    PlayMusic(currentRoom->ambientMusic, kMusicFadeOutTime, kAmbientMusicFadeInTime);

    const RoomNodeTypeSO* type = currentRoom->roomNodeType;
    // A room without a node type passes this test and is treated as a fighting room.
    if (type && (type->isCorridorEW || type->isCorridorNS || type->isEntrance)) return;
    if (currentRoom->isClearedOfEnemies) return;

    const DungeonLevelSO* level = CurrentDungeonLevel();
    enemiesToSpawn = currentRoom->GetNumberOfEnemiesToSpawn(level);
    roomEnemySpawnParameters = currentRoom->GetRoomEnemySpawnParameters(level);

    if (enemiesToSpawn == 0) {
        // Nothing was locked and the state never changed; the completion check still has to hear of it,
        // or a boss room drawn empty would never complete its level.
        currentRoom->isClearedOfEnemies = true;
        StaticEventHandler::CallRoomEnemiesDefeatedEvent(currentRoom);
        return;
    }

    enemyMaxConcurrentSpawnNumber = GetConcurrentEnemies();
    PlayMusic(currentRoom->battleMusic, kMusicFadeOutTime, kBattleMusicFadeInTime);
    // Must be set before the routine starts, because ClearRoomIfDone does nothing without it and a
    // room that cannot be fought would stay locked. The doors are locked first for the same
    // reason: the unlock has to come after the lock.
    isFighting_ = true;
    if (InstantiatedRoom* room = currentRoom->instantiatedRoom.Get()) room->LockDoors();
    SpawnEnemies();
}

// Only bossStage and playingLevel are moved on; any other state stays as it is. The state changes
// before the routine starts, so that even a fight that ends at once finds an engaging state to
// turn back.
void EnemySpawner::SpawnEnemies() {
    if (GameManager* gameManager = GameManager::Instance()) {
        if (gameManager->gameState == GameState::bossStage) {
            gameManager->previousGameState = GameState::bossStage;
            gameManager->gameState = GameState::engagingBoss;
        } else if (gameManager->gameState == GameState::playingLevel) {
            gameManager->previousGameState = GameState::playingLevel;
            gameManager->gameState = GameState::engagingEnemies;
        }
    }
    spawnRoutine_ = StartRoutine(SpawnEnemiesRoutine());
}

int EnemySpawner::GetConcurrentEnemies() const {
    if (!roomEnemySpawnParameters) return 1;
    // The upper bound is exclusive: a minimum of 2 and a maximum of 5 give 2, 3 or 4.
    int n = Random::Range(RandomStream::Spawns, roomEnemySpawnParameters->minConcurrentEnemies,
                          roomEnemySpawnParameters->maxConcurrentEnemies);
    // With a limit of 0 the waves would wait for ever behind locked doors.
    return std::max(n, 1);
}

// Drawn anew after each enemy created, so the gaps within one fight vary. Without spawn parameters
// the enemies follow with no set pause.
float EnemySpawner::GetEnemySpawnInterval() const {
    if (!roomEnemySpawnParameters) return 0.f;
    int seconds = Random::Range(RandomStream::Spawns, roomEnemySpawnParameters->minSpawnInterval,
                                roomEnemySpawnParameters->maxSpawnInterval);
    return float(std::max(seconds, 0));
}

Routine EnemySpawner::SpawnEnemiesRoutine() {
    Room* room = currentRoom;
    InstantiatedRoom* instantiatedRoom = room->instantiatedRoom.Get();
    const Grid* grid = instantiatedRoom ? instantiatedRoom->grid : nullptr;
    RandomSpawnableObject<EnemyDetailsSO> picker(room->enemiesByLevelList);

    if (room->spawnPositionArray.empty() || !grid) {
        Log::Info(RoomName(*room) + " has enemies to spawn but no spawn cells: the room is cleared");
        // Satisfies the spawned half of the completion test; no enemy is alive yet, so the next
        // call ends the fight in the ordinary way.
        enemiesSpawnedSoFar = enemiesToSpawn;
        ClearRoomIfDone();
        co_return;
    }

    // Counts picks, not living enemies. Each pass that is not cut short by the end of the game
    // raises enemiesSpawnedSoFar by one, in CreateEnemy or in CountEnemyGone, so the total is
    // reached after exactly enemiesToSpawn passes.
    for (int i = 0; i < enemiesToSpawn; ++i) {
        // With a limit of 2 and two alive, this waits frame by frame until a death brings the
        // count to 1. The game-over test lets the wait end even if nobody dies any more.
        while (currentEnemyCount >= enemyMaxConcurrentSpawnNumber && !IsGameOver())
            co_await NextFrame{};
        if (IsGameOver()) co_return;

        // The exclusive upper bound keeps the index inside the array, which was found non-empty
        // above. Cells are not used up, so one can be drawn again.
        int k = Random::Range(RandomStream::Spawns, 0, int(room->spawnPositionArray.size()));
        Vector2Int cell = room->spawnPositionArray[size_t(k)];
        const DungeonLevelSO* level = CurrentDungeonLevel();
        const EnemyDetailsSO* enemyDetails = picker.GetItem(level);
        if (!enemyDetails) {
            ReportOnce(RoomName(*room) + " offers no enemy for " + (level ? level->path : "no level") +
                       ": each pick that gives none counts as an enemy spawned and gone");
            CountEnemyGone();
            // Goes straight to the next pick without the spawn interval, since nothing appeared.
            continue;
        }
        if (!CreateEnemy(enemyDetails, grid->CellToWorld(Vector3Int{cell.x, cell.y, 0}))) {
            CountEnemyGone();
            continue;
        }
        // Also runs after the last enemy. That does not delay the clearing, which the death
        // handler triggers and not this routine.
        co_await WaitSeconds{GetEnemySpawnInterval()};
        if (IsGameOver()) co_return;
    }
}

// Raises the counters only once the entity has proved usable. On false they are untouched, and the
// caller has to call CountEnemyGone or the room would never reach its total.
bool EnemySpawner::CreateEnemy(const EnemyDetailsSO* enemyDetails, Vector3 position) {
    if (!enemyDetails->enemyPrefab) {
        ReportOnce(enemyDetails->path + " has no enemyPrefab: it counts as an enemy spawned and gone");
        return false;
    }
    Entity* enemyEntity = world().Instantiate(*enemyDetails->enemyPrefab, position, 0.f, &entity());
    if (!enemyEntity) {
        ReportOnce(enemyDetails->enemyPrefab->path() +
                   " could not be made: it counts as an enemy spawned and gone");
        return false;
    }
    Enemy* enemy = enemyEntity->GetComponent<Enemy>();
    DestroyedEvent* destroyedEvent = enemyEntity->GetComponent<DestroyedEvent>();
    if (!enemy || !destroyedEvent) {
        // Without them the enemy could never be counted dead, and the doors would stay shut.
        ReportOnce(enemyDetails->enemyPrefab->path() + " has no " + (enemy ? "DestroyedEvent" : "Enemy") +
                   ": it counts as an enemy spawned and gone");
        // Nothing has been subscribed or counted at this point, so removing the entity does not
        // reach Enemy_OnDestroyed.
        world().Destroy(enemyEntity);
        return false;
    }
    // Raised before the initialisation because the new value is passed on as the spawn number: the
    // first enemy of a visit gets 1.
    ++enemiesSpawnedSoFar;
    ++currentEnemyCount;
    enemy->EnemyInitialization(enemyDetails, enemiesSpawnedSoFar, CurrentDungeonLevel());
    destroyedEvent->OnDestroyed.Subscribe(this, &EnemySpawner::Enemy_OnDestroyed);
    // Drops entries whose enemy went away without its event reaching the handler, which removes
    // only the entry it is called for.
    std::erase_if(enemyDestroyedEvents_, [](const SpawnedEnemy& e) { return !e.destroyedEvent.Get(); });
    enemyDestroyedEvents_.push_back({destroyedEvent, destroyedEvent, roomVisit_});
    return true;
}

void EnemySpawner::Enemy_OnDestroyed(DestroyedEvent& destroyedEvent,
                                     const DestroyedEventArgs& destroyedEventArgs) {
    destroyedEvent.OnDestroyed.Unsubscribe(this, &EnemySpawner::Enemy_OnDestroyed);
    // An enemy left over from an earlier visit (a level that began mid-fight) still scores, but the
    // fight it belonged to is over.
    bool ofThisVisit = false;
    std::erase_if(enemyDestroyedEvents_, [&](const SpawnedEnemy& e) {
        // By address: the entity is on its way out, which the weak reference already reads as gone.
        if (e.address != &destroyedEvent) return false;
        ofThisVisit = e.roomVisit == roomVisit_;
        return true;
    });
    // The count has to fall before the completion test below, or the last kill would still see one
    // enemy alive. The points go out in between, so the last enemy scores before the room is
    // announced defeated.
    if (ofThisVisit) --currentEnemyCount;
    StaticEventHandler::CallPointsScoredEvent(destroyedEventArgs.points);
    if (ofThisVisit) ClearRoomIfDone();
}

// One flag serves all texts: after the first line, a different problem in the same visit is not
// logged either. The next room change resets it.
void EnemySpawner::ReportOnce(const std::string& text) {
    if (reported_) return;
    reported_ = true;
    Log::Info(text);
}

void EnemySpawner::CountEnemyGone() {
    // The alive count stays as it is because this enemy was never added to it. With 3 to spawn,
    // two killed and the third pick empty, 3 are spawned and 0 alive, so the room clears here.
    ++enemiesSpawnedSoFar;
    ClearRoomIfDone();
}

void EnemySpawner::ClearRoomIfDone() {
    // An empty room alone is not enough: with 5 to spawn and the first 2 dead, 2 is below 5 and
    // the fight goes on. The flag keeps a finished fight from being cleared a second time.
    if (isFighting_ && currentEnemyCount <= 0 && enemiesSpawnedSoFar >= enemiesToSpawn) RoomEnemiesDefeated();
}

void EnemySpawner::RoomEnemiesDefeated() {
    // Cleared first, so nothing called below can lead back into a second clearing.
    isFighting_ = false;
    Room* room = currentRoom;
    room->isClearedOfEnemies = true;
    if (GameManager* gameManager = GameManager::Instance()) {
        // Undoes the change made in SpawnEnemies, but only from an engaging state, so a game that
        // was lost or won meanwhile keeps its state.
        if (gameManager->gameState == GameState::engagingEnemies) {
            gameManager->gameState = GameState::playingLevel;
            gameManager->previousGameState = GameState::engagingEnemies;
        } else if (gameManager->gameState == GameState::engagingBoss) {
            gameManager->gameState = GameState::bossStage;
            gameManager->previousGameState = GameState::engagingBoss;
        }
    }
    if (InstantiatedRoom* instantiatedRoom = room->instantiatedRoom.Get())
        instantiatedRoom->UnlockDoors(Settings::doorUnlockDelay);
    PlayMusic(room->ambientMusic, kMusicFadeOutTime, kAmbientMusicFadeInTime);
    // Comes last, so listeners find the room marked cleared and the game state already turned
    // back.
    StaticEventHandler::CallRoomEnemiesDefeatedEvent(room);
}

}  // namespace mh
