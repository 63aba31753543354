#pragma once
// The component on the root of every room entity: it ties the placed Room record to the entity the
// builder created from the room's template, and makes the room playable. All rooms share one object
// template (templates/rooms/Room.json: the grid, the six tagged tile layers, the room trigger and the
// environment entity); Initialise fills the layers with the tiles of the room's own Tiled template, walls
// up the doorways that lead nowhere, puts doors in those that do, places the template's props (furniture
// and chest spawners) under the environment entity and builds the two cell grids that enemies path over.
//
// Cells. The layers and the grid use the template's own cells; the room entity stands at
// lowerBounds − templateLowerBounds, so the grid turns world positions into template cells. The grids are
// indexed by grid-local position (template cell − templateLowerBounds), 0 ≤ x < width, 0 ≤ y < height,
// and stored column by column: the value of (x, y) is at x * height + y (the layout A* reads).
//   aStarMovementPenalty: 0 unwalkable, 1 preferred path, 40 ordinary floor.
//   aStarItemObstacles:   0 covered by a movable prop, 40 free; all 0 until the first refresh, which runs
//                         before the room's first frame.
//
// Authoring faults of a template (no collision layer, a copy rectangle that leaves the map, a movable
// prop outside the grid) are logged as information lines naming the template; nothing is ever written
// outside the room's cells.

#include <set>
#include <string>
#include <vector>

#include "dungeon/PlacedRoom.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class BoxCollider2D;
class Collider2D;
class Entity;
class Grid;
class Tilemap;
struct Doorway;
struct Room;

class InstantiatedRoom : public PlacedRoom {
public:
    // The placed room this entity shows; set through InitialiseRoom (or by whoever calls Initialise) and
    // cleared by ReleaseRoom before the builder destroys the entity, so teardown code must not count on it.
    Room* room = nullptr;
    // The room's cell grid: the first Grid on the room entity or below it.
    Grid* grid = nullptr;
    Tilemap* groundTilemap = nullptr;
    Tilemap* decoration1Tilemap = nullptr;
    Tilemap* decoration2Tilemap = nullptr;
    Tilemap* frontTilemap = nullptr;
    // Decides walkability for enemies and holds the walls; never drawn in play.
    Tilemap* collisionTilemap = nullptr;
    Tilemap* minimapTilemap = nullptr;
    std::vector<int> aStarMovementPenalty;
    std::vector<int> aStarItemObstacles;
    // World bounds of the room's whole rectangle of cells (x, y: the minimum corner), the trigger's before
    // its inset, taken when the trigger is sized to the room in Initialise. Movable props keep themselves
    // inside it.
    Rect roomColliderBounds{};
    // The movable props of the room (their MoveItem components): each adds itself when it is created, and
    // the room marks the cells under the BoxCollider2D of each one's entity. A prop that is destroyed drops
    // out on its own.
    std::vector<Weak<Component>> moveableItemsList;
    // The child holding the room's environment decorations; authored, may be absent.
    Entity* environmentEntity = nullptr;
    // The trigger on the room entity itself.
    BoxCollider2D* roomCollider = nullptr;
    // How far the trigger stays inside the room's outer edge, in cells. Doors straddle that edge; a player
    // who sets the trigger off is clear of them by then, so locking the doors never shuts anyone inside a
    // door leaf.
    int roomTriggerInset = 2;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void OnTriggerEnter(Collider2D& other) override;

    // The builder's hand-over: room = &placed, Initialise(roomEntity), then placed.instantiatedRoom =
    // this. Release clears room and returns the room's root.
    void InitialiseRoom(Room& placed, Entity& roomEntity) override;
    Entity& ReleaseRoom() override;
    // Prepares the room entity for room (set before the call).
    void Initialise(Entity& roomEntity);
    // Locks every door of the room and switches the trigger off, so the room raises no room change.
    void LockDoors();
    // Unlocks the doors and switches the trigger back on after doorUnlockDelay seconds; at once (inside
    // the call) for 0 or less.
    void UnlockDoors(float doorUnlockDelay);
    // Rebuilds aStarItemObstacles from the movable props' boxes.
    void UpdateMoveableObstacles();
    void DisableRoomCollider();
    void EnableRoomCollider();
    void ActivateEnvironmentEntities();
    void DeactivateEnvironmentEntities();

    // The entity Initialise was given (the room's root), or null before.
    Entity* roomEntity() const { return roomEntity_; }
    // The size of both grids, 0 before Initialise.
    int gridWidth() const { return gridWidth_; }
    int gridHeight() const { return gridHeight_; }
    bool IsInGrid(int x, int y) const { return x >= 0 && y >= 0 && x < gridWidth_ && y < gridHeight_; }
    size_t GridIndex(int x, int y) const { return size_t(x) * size_t(gridHeight_) + size_t(y); }
    // How the template is named in log lines: its asset path, or the room's template id.
    const std::string& templateName() const { return templateName_; }

private:
    void PopulateTilemapMemberVariables(Entity& roomEntity);
    void FillTilemapsFromTemplate();
    void SizeRoomCollider();
    void BlockOffUnusedDoorWays();
    void BlockADoorwayOnTilemapLayer(Tilemap& tilemap, const Doorway& doorway);
    void BlockDoorwayHorizontally(Tilemap& tilemap, const Doorway& doorway);
    void BlockDoorwayVertically(Tilemap& tilemap, const Doorway& doorway);
    bool CopyCell(Tilemap& tilemap, Vector2Int source, Vector2Int destination);
    void ReportCopyOutsideMap(const Doorway& doorway);
    void AddObstaclesAndPreferredPaths();
    void AddPropsToRoom(Entity& roomEntity);
    void CreateItemObstaclesArray();
    void InitializeItemObstaclesArray();
    void AddDoorsToRooms(Entity& roomEntity);
    void DisableCollisionTilemapRenderer();
    Routine UnlockDoorsRoutine(float doorUnlockDelay);
    bool IsTemplateCell(Vector2Int cell) const;

    Entity* roomEntity_ = nullptr;
    std::string templateName_;
    int gridWidth_ = 0;
    int gridHeight_ = 0;
    Vector2Int templateLowerBounds_{};
    RoutineHandle unlockRoutine_;
    // Faults are said once each, not once per layer or per physics step.
    std::set<const Doorway*> reportedDoorways_;
    std::set<const Component*> reportedProps_;
};

}  // namespace mh
