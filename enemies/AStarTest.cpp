/*
 * Each room change drops the marks and the path and takes the new room's grid and front layer; the
 * keys polled in Update then edit the copy of that layer. Between frames the state is the two
 * marked cells and the path last drawn: the toggles write the cells, DisplayPath reads them and
 * stores the path, and ClearPath needs the stored path to know which tiles to remove. The keys do
 * nothing until a room change has supplied a grid and a copy and Start has found both tiles.
 */
#include "enemies/AStarTest.h"

#include "core/GameResources.h"
#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/Room.h"
#include "enemies/AStar.h"
#include "enemies/DebugTools.h"
#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tilemap.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

void AStarTest::OnCreate() {
    if (!DebugTools::enabled) SetEnabled(false);
}

void AStarTest::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &AStarTest::StaticEventHandler_OnRoomChanged);
}

void AStarTest::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &AStarTest::StaticEventHandler_OnRoomChanged);
}

void AStarTest::Start() {
    GameResources* resources = GameResources::Instance();
    if (!resources) return;
    startPathTile = resources->preferredEnemyPathTile;
    // front() on an empty vector is undefined; with no tile in the array finishPathTile stays null
    // and Update ignores the keys.
    if (!resources->enemyUnwalkableCollisionTilesArray.empty())
        finishPathTile = resources->enemyUnwalkableCollisionTilesArray.front();
}

void AStarTest::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    // The old path and cells belong to the room being left. Kept, they would be looked up in the
    // new room's grid by the next ClearPath.
    pathStack.reset();
    startGridPosition = endGridPosition = noValue;
    Room* room = roomChangedEventArgs.room;
    instantiatedRoom = room ? room->instantiatedRoom.Get() : nullptr;
    frontTilemap = instantiatedRoom ? instantiatedRoom->frontTilemap : nullptr;
    grid = instantiatedRoom ? instantiatedRoom->grid : nullptr;
    // Stays null when SetUpPathTilemap returns early, so Update cannot go on drawing on the
    // previous room's copy.
    pathTilemap = nullptr;
    SetUpPathTilemap();
}

void AStarTest::SetUpPathTilemap() {
    if (!frontTilemap || !grid) return;
    Entity& gridEntity = grid->entity();
    std::string copyName = frontTilemap->name() + "(Clone)";
    if (Entity* existing = gridEntity.FindChild(copyName)) {
        pathTilemap = existing->GetComponent<Tilemap>();
        if (pathTilemap) pathTilemap->ClearAllTiles();
        return;
    }
    Entity* copy = world().CreateEntity(copyName, &gridEntity);
    copy->SetTag("Untagged");
    pathTilemap = copy->AddComponent<Tilemap>();
    pathTilemap->CopyFrom(*frontTilemap);
    pathTilemap->sortingLayerName = frontTilemap->sortingLayerName;
    pathTilemap->sortingOrder = 2;
    if (GameResources* resources = GameResources::Instance())
        pathTilemap->SetSharedMaterial(resources->litMaterial);
}

void AStarTest::Update() {
    if (!instantiatedRoom || !startPathTile || !finishPathTile || !grid || !pathTilemap) return;
    if (Input::GetKeyDown(Key::I)) {
        ClearPath();
        SetStartPosition();
    }
    if (Input::GetKeyDown(Key::O)) {
        ClearPath();
        SetEndPosition();
    }
    if (Input::GetKeyDown(Key::P)) DisplayPath();
}

void AStarTest::ClearPath() {
    if (!pathStack) return;
    for (std::stack<Vector3> path = *pathStack; !path.empty(); path.pop())
        pathTilemap->SetTile(grid->WorldToCell(path.top()), nullptr);
    pathStack.reset();
    startGridPosition = endGridPosition = noValue;
}

void AStarTest::SetStartPosition() {
    ToggleMark(startGridPosition, startPathTile);
}

void AStarTest::SetEndPosition() {
    ToggleMark(endGridPosition, finishPathTile);
}

void AStarTest::ToggleMark(Vector3Int& position, const Tile* tile) {
    if (position == noValue) {
        position = grid->WorldToCell(HelperUtilities::GetMouseWorldPosition());
        if (IsPositionWithinBounds(position))
            pathTilemap->SetTile(position, tile);
        else
            position = noValue;
    } else {
        // The tile is taken from the stored cell, wherever the pointer is by now.
        pathTilemap->SetTile(position, nullptr);
        position = noValue;
    }
}

bool AStarTest::IsPositionWithinBounds(Vector3Int position) const {
    const Room* room = instantiatedRoom->room;
    if (!room) return false;
    // Both bounds are inclusive: with a lower x of 2 and an upper x of 5, columns 2 to 5 pass and
    // 6 fails.
    return position.x >= room->templateLowerBounds.x && position.x <= room->templateUpperBounds.x &&
           position.y >= room->templateLowerBounds.y && position.y <= room->templateUpperBounds.y;
}

void AStarTest::DisplayPath() {
    if (startGridPosition == noValue || endGridPosition == noValue || !instantiatedRoom->room) return;
    pathStack = AStar::BuildPath(*instantiatedRoom->room, startGridPosition, endGridPosition);
    if (!pathStack) return;
    // A stack can be read only by popping it, so a copy is emptied and pathStack keeps the
    // positions for ClearPath.
    for (std::stack<Vector3> path = *pathStack; !path.empty(); path.pop())
        pathTilemap->SetTile(grid->WorldToCell(path.top()), startPathTile);
}

}  // namespace mh
