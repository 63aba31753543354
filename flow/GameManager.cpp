#include "flow/GameManager.h"

#include "core/GameResources.h"
#include "core/HelperUtilities.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "player/CurrentPlayerSO.h"
#include "player/Player.h"
#include "player/PlayerDetailsSO.h"

namespace mh {

namespace {
// What GetSpawnPositionNearestToPlayer answers for a room without spawn cells.
constexpr float kNoSpawnPosition = 10000.f;
}  // namespace

void GameManager::Fields(FieldVisitor& v) {
    v("dungeonLevelList", dungeonLevelList);
    v("currentDungeonLevelListIndex", currentDungeonLevelListIndex);
}

void GameManager::OnCreate() {
    SingletonComponent::OnCreate();
    if (!IsRegisteredInstance()) return;
    GameResources* resources = GameResources::Instance();
    playerDetails_ =
        resources && resources->currentPlayer ? resources->currentPlayer->playerDetails : nullptr;
    InstantiatePlayer();
}

void GameManager::InstantiatePlayer() {
    if (!playerDetails_ || !playerDetails_->playerPrefab) {
        Log::Info(
            "No player character chosen: GameResources currentPlayer names no playerDetails with a "
            "playerPrefab");
        return;
    }
    Entity* playerEntity = world().Instantiate(*playerDetails_->playerPrefab);
    Player* player = playerEntity->GetComponent<Player>();
    if (!player) {
        Log::Info(playerDetails_->playerPrefab->path() + " has no Player");
        return;
    }
    player_ = player;
    player->Initialize(playerDetails_);
}

Player* GameManager::GetPlayer() const {
    return player_.Get();
}

const DungeonLevelSO* GameManager::GetCurrentDungeonLevel() const {
    if (currentDungeonLevelListIndex < 0 || size_t(currentDungeonLevelListIndex) >= dungeonLevelList.size())
        return nullptr;
    return dungeonLevelList[size_t(currentDungeonLevelListIndex)];
}

void GameManager::Update() {
    HandleGameState();
}

void GameManager::HandleGameState() {
    switch (gameState) {
        case GameState::gameStarted:
            PlayDungeonLevel(currentDungeonLevelListIndex);
            gameState = GameState::playingLevel;
            break;
        default:
            break;
    }
}

void GameManager::PlayDungeonLevel(int dungeonLevelListIndex) {
    const DungeonLevelSO* level =
        dungeonLevelListIndex >= 0 && size_t(dungeonLevelListIndex) < dungeonLevelList.size()
            ? dungeonLevelList[size_t(dungeonLevelListIndex)]
            : nullptr;
    // A failed build is logged by the builder itself; the level goes on with whatever room is current.
    if (DungeonBuilder* builder = DungeonBuilder::Instance()) {
        builder->setCurrentRoom = [this](Room& room) { SetCurrentRoom(&room); };
        builder->GenerateDungeon(level);
    }
    // Without a room there is nothing to announce and nowhere to stand.
    if (!currentRoom_) return;
    StaticEventHandler::CallRoomChangedEvent(currentRoom_);

    Player* player = player_.Get();
    if (!player) return;
    Vector3 centre(float(currentRoom_->lowerBounds.x + currentRoom_->upperBounds.x) * 0.5f,
                   float(currentRoom_->lowerBounds.y + currentRoom_->upperBounds.y) * 0.5f, 0.f);
    Vector3 spawnPosition = HelperUtilities::GetSpawnPositionNearestToPlayer(centre);
    // A room without spawn cells leaves the player at its centre rather than far outside the dungeon.
    if (spawnPosition.x == kNoSpawnPosition && spawnPosition.y == kNoSpawnPosition) spawnPosition = centre;
    player->transform().SetPosition(spawnPosition);
}

void GameManager::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &GameManager::StaticEventHandler_OnRoomChanged);
}

void GameManager::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &GameManager::StaticEventHandler_OnRoomChanged);
}

void GameManager::SetCurrentRoom(Room* room) {
    previousRoom_ = currentRoom_;
    currentRoom_ = room;
}

void GameManager::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    SetCurrentRoom(roomChangedEventArgs.room);
}

}  // namespace mh
