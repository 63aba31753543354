#include "flow/GameManager.h"

#include <algorithm>

#include "core/DestroyedEvent.h"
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
#include "rooms/InstantiatedRoom.h"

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
    if (!playerEntity) {
        Log::Info("The player character " + playerDetails_->playerPrefab->path() +
                  " could not be made; the game goes on without a player");
        return;
    }
    Player* player = playerEntity->GetComponent<Player>();
    if (!player) {
        Log::Info(playerDetails_->playerPrefab->path() + " has no Player");
        return;
    }
    player_ = player;
    playerDestroyedEvent_ = player->destroyedEvent;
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

void GameManager::Start() {
    scoreMultiplier_ = minScoreMultiplier;
    gameScore_ = 0;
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
        // The build frees the rooms of the level before; a build that fails without an entrance would
        // otherwise leave both pointing at freed rooms.
        currentRoom_ = previousRoom_ = nullptr;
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
    InstantiatedRoom* instantiatedRoom = currentRoom_->instantiatedRoom.Get();
    Vector3 spawnPosition = HelperUtilities::GetSpawnPositionNearestToPlayer(
        centre, instantiatedRoom ? instantiatedRoom->grid : nullptr, currentRoom_->spawnPositionArray);
    // A room without spawn cells leaves the player at its centre rather than far outside the dungeon.
    if (spawnPosition.x == kNoSpawnPosition && spawnPosition.y == kNoSpawnPosition) spawnPosition = centre;
    player->transform().SetPosition(spawnPosition);
}

void GameManager::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &GameManager::StaticEventHandler_OnRoomChanged);
    StaticEventHandler::OnPointsScored.Subscribe(this, &GameManager::StaticEventHandler_OnPointsScored);
    StaticEventHandler::OnMultiplier.Subscribe(this, &GameManager::StaticEventHandler_OnMultiplier);
    if (DestroyedEvent* destroyedEvent = playerDestroyedEvent_.Get())
        destroyedEvent->OnDestroyed.Subscribe(this, &GameManager::DestroyedEvent_OnDestroyed);
}

void GameManager::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &GameManager::StaticEventHandler_OnRoomChanged);
    StaticEventHandler::OnPointsScored.Unsubscribe(this, &GameManager::StaticEventHandler_OnPointsScored);
    StaticEventHandler::OnMultiplier.Unsubscribe(this, &GameManager::StaticEventHandler_OnMultiplier);
    if (DestroyedEvent* destroyedEvent = playerDestroyedEvent_.Get())
        destroyedEvent->OnDestroyed.Unsubscribe(this, &GameManager::DestroyedEvent_OnDestroyed);
}

void GameManager::SetCurrentRoom(Room* room) {
    previousRoom_ = currentRoom_;
    currentRoom_ = room;
}

void GameManager::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    SetCurrentRoom(roomChangedEventArgs.room);
}

void GameManager::StaticEventHandler_OnPointsScored(const PointsScoredArgs& pointsScoredArgs) {
    // In 64 bits: a 32-bit product of points and multiplier would wrap long before the score does.
    gameScore_ += int64_t(pointsScoredArgs.points) * int64_t(scoreMultiplier_);
    StaticEventHandler::CallScoreChangedEvent(gameScore_, scoreMultiplier_);
}

void GameManager::StaticEventHandler_OnMultiplier(const MultiplierArgs& multiplierArgs) {
    scoreMultiplier_ += multiplierArgs.multiplier ? 1 : -1;
    scoreMultiplier_ = std::clamp(scoreMultiplier_, minScoreMultiplier, maxScoreMultiplier);
    // Announced even when the clamp undid the change.
    StaticEventHandler::CallScoreChangedEvent(gameScore_, scoreMultiplier_);
}

void GameManager::DestroyedEvent_OnDestroyed(DestroyedEvent& /*destroyedEvent*/,
                                             const DestroyedEventArgs& /*destroyedEventArgs*/) {
    // The player's own Destroyed has switched it off; the loss sequence starts from this state.
    previousGameState = gameState;
    gameState = GameState::gameLost;
}

}  // namespace mh
