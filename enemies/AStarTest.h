#pragma once
// A developer tool: marks a start cell (I) and an end cell (O) under the pointer in the current room and
// draws the A* path between them (P) with the enemies' preferred-path tile, on a copy of the room's front
// layer that lies over it. I or O on a cell already marked takes the mark away again; a cell outside the
// room takes none. Active only with DebugTools::enabled (`murkhold --debug-tools`).
//
// The copy is a child of the room's grid entity named after the front layer with "(Clone)" added, drawn
// lit at sorting order 2; coming back into a room reuses it, cleared.

#include <optional>
#include <stack>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Grid;
class InstantiatedRoom;
class Tilemap;
struct RoomChangedEventArgs;
struct Tile;

class AStarTest : public Component {
public:
    // (9999, 9999, 9999): no cell marked.
    static constexpr Vector3Int noValue{9999, 9999, 9999};

    InstantiatedRoom* instantiatedRoom = nullptr;
    Grid* grid = nullptr;
    Tilemap* frontTilemap = nullptr;
    Tilemap* pathTilemap = nullptr;
    // Template cells.
    Vector3Int startGridPosition = noValue;
    Vector3Int endGridPosition = noValue;
    // GameResources' preferredEnemyPathTile, and the first of its enemyUnwalkableCollisionTilesArray.
    const Tile* startPathTile = nullptr;
    const Tile* finishPathTile = nullptr;
    // The path last drawn, world positions of cell centres.
    std::optional<std::stack<Vector3>> pathStack;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);
    void SetUpPathTilemap();
    void ClearPath();
    void SetStartPosition();
    void SetEndPosition();
    // Toggles the mark of one end: set under the pointer if inside the room, or taken away if set.
    void ToggleMark(Vector3Int& position, const Tile* tile);
    bool IsPositionWithinBounds(Vector3Int position) const;
    void DisplayPath();
};

}  // namespace mh
