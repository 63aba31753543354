/*
 * A room change destroys the earlier spawns and, when the room's template is found, builds a
 * picker over its enemy table. A press of T then draws from that picker and places one enemy. The
 * two halves share only the room, the picker and the list of spawned entities, and the key does
 * nothing until both room and picker are set.
 */
#include "enemies/SpawnTest.h"

#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/DebugTools.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "flow/GameManager.h"
#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {
// What GetSpawnPositionNearestToPlayer answers for a room without spawn cells.
constexpr float kNoSpawnPosition = 10000.f;
}  // namespace

void SpawnTest::OnCreate() {
    if (!DebugTools::enabled) SetEnabled(false);
}

void SpawnTest::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &SpawnTest::StaticEventHandler_OnRoomChanged);
}

void SpawnTest::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &SpawnTest::StaticEventHandler_OnRoomChanged);
}

void SpawnTest::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    // An enemy already destroyed in play reads as null here and is skipped.
    for (const Weak<Entity>& e : instantiatedEnemyList)
        if (Entity* enemy = e.Get()) world().Destroy(enemy);
    room_ = roomChangedEventArgs.room;
    DungeonBuilder* builder = DungeonBuilder::Instance();
    const RoomTemplateSO* roomTemplate =
        room_ && builder ? builder->GetRoomTemplate(room_->templateID) : nullptr;
    if (!roomTemplate) return;
    testLevelSpawnList = roomTemplate->enemiesByLevelList;
    // The picker views the template's own list, not a copy, so the template must stay loaded while
    // the picker is in use.
    randomEnemyHelperClass = std::make_unique<RandomSpawnableObject<EnemyDetailsSO>>(testLevelSpawnList);
}

void SpawnTest::Update() {
    if (Input::GetKeyDown(Key::T) && randomEnemyHelperClass && room_) SpawnEnemyNearPointer();
}

void SpawnTest::SpawnEnemyNearPointer() {
    GameManager* gameManager = GameManager::Instance();
    const DungeonLevelSO* level = gameManager ? gameManager->GetCurrentDungeonLevel() : nullptr;
    const EnemyDetailsSO* enemyDetails = randomEnemyHelperClass->GetItem(level);
    if (!enemyDetails || !enemyDetails->enemyPrefab) return;
    InstantiatedRoom* instantiatedRoom = room_->instantiatedRoom.Get();
    // The pointer's position stands in for the player's, so the search finds the spawn cell
    // nearest the pointer.
    Vector3 position = HelperUtilities::GetSpawnPositionNearestToPlayer(
        HelperUtilities::GetMouseWorldPosition(), instantiatedRoom ? instantiatedRoom->grid : nullptr,
        room_->spawnPositionArray);
    // Exact comparison is enough because the answer is a fixed marker; without this return the
    // enemy would be placed at (10000, 10000).
    if (position.x == kNoSpawnPosition && position.y == kNoSpawnPosition) return;
    Entity* enemyEntity = world().Instantiate(*enemyDetails->enemyPrefab, position, 0.f);
    if (!enemyEntity) return;
    // Recorded before the Enemy lookup, so an entity without one is still destroyed at the next
    // room change.
    instantiatedEnemyList.emplace_back(enemyEntity);
    // Initialised like a spawned enemy: an enemy without its details has no health for the level, no
    // weapon and never materializes.
    if (Enemy* enemy = enemyEntity->GetComponent<Enemy>())
        enemy->EnemyInitialization(enemyDetails, ++spawnNumber_, level);
    else
        Log::Info(enemyDetails->enemyPrefab->path() + " has no Enemy: spawned as it stands");
}

}  // namespace mh
