#include "ui/DungeonMap.h"

#include <algorithm>
#include <limits>

#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/ui/Canvas.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {
// What GetSpawnPositionNearestToPlayer answers for a room without spawn cells.
constexpr float kNoSpawnPosition = 10000.f;
// A roll that is under way when a move begins ends within this many frames (rolls last a fraction of a
// second); the move waits for it, so the roll cannot carry the player on from the new place.
constexpr int kMaxRollWaitFrames = 120;

PlayerControl* ControlOf(GameManager* gameManager) {
    Player* player = gameManager ? gameManager->GetPlayer() : nullptr;
    return player ? player->playerControl : nullptr;
}
}  // namespace

void DungeonMap::Fields(FieldVisitor& v) {
    v("minimapUI", minimapUI);
    v("boundsPadding", boundsPadding);
    v("mapArea", mapArea);
    if (boundsPadding < 0) v.ReportError("boundsPadding", "must be 0 or more");
    if (mapArea.width <= 0 || mapArea.height <= 0) v.ReportError("mapArea", "needs a width and a height");
}

void DungeonMap::Start() {
    cameraMain = Camera::main();
    dungeonMapCamera = entity().GetComponentInChildren<Camera>(true);
    if (!dungeonMapCamera)
        Log::Info("DungeonMap on " + name() +
                  " has no camera among its children; the overview shows nothing");
    else
        dungeonMapCamera->entity().SetActive(false);
    if (!cameraMain) Log::Info("DungeonMap on " + name() + ": the scene has no main camera");
}

bool DungeonMap::isMovingPlayer() const {
    return world().scheduler().IsRunning(moveRoutine_);
}

void DungeonMap::DisplayDungeonOverViewMap() {
    GameManager* gameManager = GameManager::Instance();
    // A fade belongs to a sequence (or a move) that a move's own fades would cut short.
    if (!gameManager || isMovingPlayer() || gameManager->isFading) return;
    if (gameManager->gameState != GameState::playingLevel && gameManager->gameState != GameState::bossStage)
        return;
    gameManager->previousGameState = gameManager->gameState;
    gameManager->gameState = GameState::dungeonOverviewMap;
    PlayerControl* control = ControlOf(gameManager);
    controlAfterMap_ = control && !control->isPlayerMovementDisabled;
    if (control) control->DisablePlayer();
    FitCameraToDungeon();
    ShowCameras(true);
    ActivateRoomsForDisplay();
    if (minimapUI) minimapUI->SetActive(false);
    isShown_ = true;
}

void DungeonMap::ClearDungeonOverViewMap() {
    GameManager* gameManager = GameManager::Instance();
    if (!gameManager || gameManager->gameState != GameState::dungeonOverviewMap) return;
    gameManager->gameState = gameManager->previousGameState;
    gameManager->previousGameState = GameState::dungeonOverviewMap;
    gameManager->SetPlayerControl(controlAfterMap_);
    ShowCameras(false);
    if (minimapUI) minimapUI->SetActive(true);
    isShown_ = false;
}

void DungeonMap::ShowCameras(bool overview) {
    // The main camera's rig snaps back onto its target when its entity comes back, so after a move the
    // view starts where the player now is.
    if (cameraMain) cameraMain->entity().SetActive(!overview);
    if (dungeonMapCamera) dungeonMapCamera->entity().SetActive(overview);
}

void DungeonMap::ActivateRoomsForDisplay() {
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return;
    for (Room& room : builder->dungeonBuilderRoomDictionary) {
        InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
        if (!instantiatedRoom) continue;
        Entity* roomEntity = instantiatedRoom->roomEntity();
        (roomEntity ? *roomEntity : instantiatedRoom->entity()).SetActive(true);
    }
}

std::optional<Rect> DungeonMap::DungeonBounds(const RoomDictionary& rooms) {
    if (rooms.empty()) return std::nullopt;
    Vector2Int lower = rooms.begin()->lowerBounds, upper = rooms.begin()->upperBounds;
    for (const Room& room : rooms) {
        lower = {std::min(lower.x, room.lowerBounds.x), std::min(lower.y, room.lowerBounds.y)};
        upper = {std::max(upper.x, room.upperBounds.x), std::max(upper.y, room.upperBounds.y)};
    }
    // Bounds are inclusive cells: the rectangle reaches the far side of the last cell.
    return Rect{float(lower.x), float(lower.y), float(upper.x - lower.x + 1), float(upper.y - lower.y + 1)};
}

void DungeonMap::FrameBoundsInArea(Camera& camera, Rect bounds, float padding, Rect area) {
    const float aspect = camera.aspect();
    const float areaWidth = std::max(area.width, 0.01f), areaHeight = std::max(area.height, 0.01f);
    // The area spans areaHeight of the view's 2 × halfHeight, and areaWidth of its 2 × halfHeight × aspect.
    const float halfHeight = std::max((bounds.height + 2 * padding) / (2 * areaHeight),
                                      (bounds.width + 2 * padding) / (2 * areaWidth * aspect));
    camera.orthographicSize = halfHeight;
    // The bounds' centre lands on the area's centre.
    const float offsetX = (area.x + areaWidth * 0.5f - 0.5f) * 2 * halfHeight * aspect;
    const float offsetY = (area.y + areaHeight * 0.5f - 0.5f) * 2 * halfHeight;
    const Vector3 here = camera.transform().position();
    camera.transform().SetPosition(
        {bounds.x + bounds.width * 0.5f - offsetX, bounds.y + bounds.height * 0.5f - offsetY, here.z});
}

void DungeonMap::FitCameraToDungeon() {
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!dungeonMapCamera || !builder) return;
    if (std::optional<Rect> bounds = DungeonBounds(builder->dungeonBuilderRoomDictionary))
        FrameBoundsInArea(*dungeonMapCamera, *bounds, boundsPadding, mapArea);
}

// --- Picking a room ------------------------------------------------------------------------------------

void DungeonMap::Update() {
    GameManager* gameManager = GameManager::Instance();
    if (!gameManager || gameManager->gameState != GameState::dungeonOverviewMap || !isShown_ ||
        isMovingPlayer() || !dungeonMapCamera)
        return;
    std::optional<Vector2> press = PressOffInterface();
    if (!press) return;
    Vector3 point = dungeonMapCamera->ScreenToWorldPoint({press->x, press->y, 0});
    Vector3 worldPosition{point.x, point.y, 0};
    if (Room* room = GetRoomClicked(worldPosition))
        moveRoutine_ = StartRoutine(MovePlayerToRoom(worldPosition, room));
}

std::optional<Vector2> DungeonMap::PressOffInterface() const {
    const InputState& input = world().input();
    if (input.GetMouseButtonDown(0) && !Canvas::IsPointerOverInterface(world(), input.pointerPosition()))
        return input.pointerPosition();
    for (const Touch& touch : input.touches())
        if (touch.phase == TouchPhase::Began && !Canvas::IsPointerOverInterface(world(), touch.position))
            return touch.position;
    return std::nullopt;
}

Room* DungeonMap::GetRoomClicked(Vector3 worldPosition) const {
    const Vector2 point = worldPosition.xy();
    GameManager* gameManager = GameManager::Instance();
    const Room* currentRoom = gameManager ? gameManager->GetCurrentRoom() : nullptr;
    Room* picked = nullptr;
    float pickedDistance = std::numeric_limits<float>::infinity();
    for (Collider2D* collider : Physics2D::OverlapCircleAll(point, kClickRadius)) {
        InstantiatedRoom* instantiatedRoom = collider->GetComponent<InstantiatedRoom>();
        Room* room = instantiatedRoom ? instantiatedRoom->room : nullptr;
        if (!room || !room->isClearedOfEnemies) continue;
        // The room the player stands in counts as visited: a level's entrance is never walked into.
        if (!room->isPreviouslyVisited && room != currentRoom) continue;
        const float distance = Vector2::Distance(collider->ClosestPoint(point), point);
        if (distance < pickedDistance) {
            picked = room;
            pickedDistance = distance;
        }
    }
    return picked;
}

// --- The move ------------------------------------------------------------------------------------------

Vector3 DungeonMap::PlayerPositionInRoom(const Room& room, Vector3 worldPosition) {
    const InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
    const Grid* grid = instantiatedRoom ? instantiatedRoom->grid : nullptr;
    const Vector3 spawnPosition =
        HelperUtilities::GetSpawnPositionNearestToPlayer(worldPosition, grid, room.spawnPositionArray);
    if (spawnPosition.x != kNoSpawnPosition || spawnPosition.y != kNoSpawnPosition) return spawnPosition;

    // No spawn cells: the floor cell nearest the middle of the room.
    const float width = instantiatedRoom ? float(instantiatedRoom->gridWidth()) : 0.f;
    const float height = instantiatedRoom ? float(instantiatedRoom->gridHeight()) : 0.f;
    std::optional<Vector2Int> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    if (grid && width > 0 && height > 0) {
        const auto& penalty = instantiatedRoom->aStarMovementPenalty;
        const auto& obstacles = instantiatedRoom->aStarItemObstacles;
        const Vector2 middle{width * 0.5f, height * 0.5f};
        for (int x = 0; x < instantiatedRoom->gridWidth(); ++x) {
            for (int y = 0; y < instantiatedRoom->gridHeight(); ++y) {
                const size_t index = instantiatedRoom->GridIndex(x, y);
                if (index >= penalty.size() || penalty[index] == 0) continue;
                if (index < obstacles.size() && obstacles[index] == 0) continue;
                const float distance = Vector2::Distance({float(x) + 0.5f, float(y) + 0.5f}, middle);
                if (distance < bestDistance) {
                    best = Vector2Int{x, y};
                    bestDistance = distance;
                }
            }
        }
    }
    if (best) {
        Vector3 centre = grid->GetCellCenterWorld(
            {best->x + room.templateLowerBounds.x, best->y + room.templateLowerBounds.y, 0});
        return {centre.x, centre.y, 0};
    }
    return {float(room.lowerBounds.x + room.upperBounds.x + 1) * 0.5f,
            float(room.lowerBounds.y + room.upperBounds.y + 1) * 0.5f, 0};
}

Routine DungeonMap::MovePlayerToRoom(Vector3 worldPosition, Room* room) {
    GameManager* gameManager = GameManager::Instance();
    if (!gameManager) co_return;
    // The game manager makes the room current.
    StaticEventHandler::CallRoomChangedEvent(room);

    co_await gameManager->Fade(0, 1, 0, GameManager::kBlack);

    // Letting go of the map action during that frame may have closed the map already; closing again is
    // harmless.
    ClearDungeonOverViewMap();
    gameManager->SetPlayerControl(false);

    PlayerControl* control = ControlOf(gameManager);
    for (int frame = 0; control && control->isPlayerRolling && frame < kMaxRollWaitFrames; ++frame) {
        co_await NextFrame{};
        control = ControlOf(gameManager);
    }
    // The room passed in may be gone by now (a new level frees the old one's rooms); the current room is
    // always live.
    Room* currentRoom = gameManager->GetCurrentRoom();
    if (Player* player = gameManager->GetPlayer(); player && currentRoom)
        player->transform().SetPosition(PlayerPositionInRoom(*currentRoom, worldPosition));
    // The main camera frames a group whose targets catch up with the player in their next Update; once
    // they have, the camera jumps there, so the screen comes back on the player instead of gliding over.
    co_await NextFrame{};
    if (cameraMain)
        if (auto* rig = cameraMain->GetComponent<CameraFollow>()) rig->SnapToTarget();

    co_await gameManager->Fade(1, 0, kMoveFadeInSeconds, GameManager::kBlack);
    gameManager->SetPlayerControl(controlAfterMap_);
}

}  // namespace mh
