/*
 * Builds a placed room from its template and then runs it during play. Initialise fills the tile
 * layers, walls up unconnected doorways, derives path costs from the finished collision layer and
 * adds props and doors. Later the room's trigger reports the player's arrival, LockDoors and
 * UnlockDoors shut and release the doors, and UpdateMoveableObstacles redraws the cells taken by
 * movable props. Both path grids hold gridWidth_ by gridHeight_ cells counted from the template's
 * lower bounds, and 0 in them marks a blocked cell.
 */
#include "rooms/InstantiatedRoom.h"

#include <algorithm>
#include <string_view>

#include "core/GameResources.h"
#include "core/Settings.h"
#include "core/StaticEventHandler.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "flow/GameManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tilemap.h"
#include "platform/tiles/TilemapCollider2D.h"
#include "rooms/Door.h"

namespace mh {

namespace {
std::string CellText(Vector2Int c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}
}  // namespace

void InstantiatedRoom::Fields(FieldVisitor& v) {
    v("environmentEntity", environmentEntity);
    v("roomTriggerInset", roomTriggerInset);
}

void InstantiatedRoom::OnCreate() {
    roomCollider = GetComponent<BoxCollider2D>();
    // These are the bounds of the collider as authored; SizeRoomCollider replaces them once the
    // room's size is known.
    if (roomCollider) roomColliderBounds = roomCollider->bounds();
}

void InstantiatedRoom::Start() {
    // CreateItemObstaclesArray leaves the grid at 0, which reads as blocked everywhere, so this
    // first pass opens the free cells.
    UpdateMoveableObstacles();
}

void InstantiatedRoom::InitialiseRoom(Room& placed, Entity& roomEntity) {
    // Initialise reads the room, so it has to be set first. The link back from the Room is made
    // last, so whoever reaches this component through it finds the room already built.
    room = &placed;
    Initialise(roomEntity);
    placed.instantiatedRoom = this;
}

Entity& InstantiatedRoom::ReleaseRoom() {
    // With no room set, OnTriggerEnter ignores the player. The returned entity is the root of the
    // room, for the caller to deal with.
    room = nullptr;
    return roomEntity_ ? *roomEntity_ : entity();
}

void InstantiatedRoom::Initialise(Entity& roomEntity) {
    roomEntity_ = &roomEntity;
    if (!room) {
        Log::Info("InstantiatedRoom on " + roomEntity.name() + " was initialised without a room");
        return;
    }
    // The name is used in the log messages: the template's path if it has one, else the template
    // ID.
    templateName_ =
        room->roomTemplate && !room->roomTemplate->path.empty() ? room->roomTemplate->path : room->templateID;
    templateLowerBounds_ = room->templateLowerBounds;
    // The bounds are inclusive, hence the 1: from 3 to 10 is 8 cells. Bounds the wrong way round
    // give an empty grid instead of a negative size.
    gridWidth_ = std::max(0, room->templateUpperBounds.x - room->templateLowerBounds.x + 1);
    gridHeight_ = std::max(0, room->templateUpperBounds.y - room->templateLowerBounds.y + 1);

    // The order matters. The layers must be found before they are filled, and the doorways walled
    // up before the path costs are read, or enemies would plan routes through openings that are
    // closed.
    PopulateTilemapMemberVariables(roomEntity);
    FillTilemapsFromTemplate();
    SizeRoomCollider();
    BlockOffUnusedDoorWays();
    AddObstaclesAndPreferredPaths();
    CreateItemObstaclesArray();
    AddPropsToRoom(roomEntity);
    AddDoorsToRooms(roomEntity);
    DisableCollisionTilemapRenderer();
    // The walls are solid from the start, not only after the first physics step.
    if (collisionTilemap)
        if (auto* walls = collisionTilemap->GetComponent<TilemapCollider2D>();
            walls && walls->isActiveAndEnabled())
            walls->Rebuild();
}

// --- Tile layers -------------------------------------------------------------------------------------

void InstantiatedRoom::PopulateTilemapMemberVariables(Entity& roomEntity) {
    grid = roomEntity.GetComponentInChildren<Grid>();
    if (!grid) Log::Info("Room template " + templateName_ + ": its room entity has no Grid");
    // The tag on its entity decides which layer a tilemap is. If two share a tag the later one is
    // kept, and a tilemap with another tag is left alone.
    for (Tilemap* tilemap : roomEntity.GetComponentsInChildren<Tilemap>()) {
        const std::string& tag = tilemap->entity().tag();
        if (tag == "groundTilemap") {
            groundTilemap = tilemap;
        } else if (tag == "decoration1Tilemap") {
            decoration1Tilemap = tilemap;
        } else if (tag == "decoration2Tilemap") {
            decoration2Tilemap = tilemap;
        } else if (tag == "frontTilemap") {
            frontTilemap = tilemap;
        } else if (tag == "collisionTilemap") {
            collisionTilemap = tilemap;
        } else if (tag == "minimapTilemap") {
            minimapTilemap = tilemap;
        }
    }
}

void InstantiatedRoom::FillTilemapsFromTemplate() {
    const RoomTemplateSO* roomTemplate = room->roomTemplate;
    // The same string names the tilemap's tag and the template's layer, so each pair joins the
    // two.
    std::pair<const char*, Tilemap*> layers[] = {
        {"groundTilemap", groundTilemap},           {"decoration1Tilemap", decoration1Tilemap},
        {"decoration2Tilemap", decoration2Tilemap}, {"frontTilemap", frontTilemap},
        {"collisionTilemap", collisionTilemap},     {"minimapTilemap", minimapTilemap}};
    for (auto [tag, tilemap] : layers) {
        const RoomTileLayer* layer = roomTemplate ? roomTemplate->GetTileLayer(tag) : nullptr;
        // Without its collision layer a room has no walls for the player and open floor for the
        // enemies; that is worth saying. The other layers are only art.
        if (std::string_view(tag) == "collisionTilemap" && (!layer || !tilemap))
            Log::Info("Room template " + templateName_ + " has no collision layer (collisionTilemap): " +
                      "nothing in it is solid and enemies take every cell for floor");
        if (!layer || !tilemap) continue;
        tilemap->ClearAllTiles();
        const Tile* first = nullptr;
        // Looks for a tile that can stand in at the corners. A layer whose ids all give no tile
        // stays cleared.
        for (uint32_t gid : layer->cells)
            if ((first = roomTemplate->GetTile(gid))) break;
        if (!first) continue;
        // Two opposite corners first, so the layer makes room for the whole map once instead of growing
        // cell by cell; the cells left empty need no writing after that.
        Vector2Int lo = room->templateLowerBounds, hi = lo + Vector2Int{layer->width - 1, layer->height - 1};
        tilemap->SetTile({lo.x, lo.y, 0}, first);
        tilemap->SetTile({hi.x, hi.y, 0}, first);
        for (int y = 0; y < layer->height; ++y)
            for (int x = 0; x < layer->width; ++x) {
                uint32_t gid = layer->GidAt({x, y});
                Vector3Int cell{lo.x + x, lo.y + y, 0};
                const Tile* tile = roomTemplate->GetTile(gid);
                if (!tile) {
                    if ((x == 0 && y == 0) || (x == layer->width - 1 && y == layer->height - 1))
                        tilemap->SetTile(cell, nullptr);
                    continue;
                }
                tilemap->SetTile(cell, tile);
                // The flip bits travel in the id itself, so a cell without them needs no matrix of
                // its own.
                if (gid & tilegid::flipMask)
                    tilemap->SetTransformMatrix(cell, RoomTemplateSO::GetTransformMatrix(gid));
            }
    }
}

void InstantiatedRoom::SizeRoomCollider() {
    if (!roomCollider) {
        Log::Info("Room template " + templateName_ + ": its room entity has no BoxCollider2D trigger");
        return;
    }
    Vector3 cell = grid ? grid->cellSize : Vector3{1, 1, 0};
    // The inset is taken off both sides: 20 cells with an inset of 2 give 16. At least one cell
    // remains, however small the room, which also keeps the divisions below away from zero.
    float width = float(std::max(1, gridWidth_ - 2 * roomTriggerInset));
    float height = float(std::max(1, gridHeight_ - 2 * roomTriggerInset));
    roomCollider->isTrigger = true;
    // The centre is the lower bound plus half the full size, since the inset is the same on both
    // sides. A lower bound of -5 and 20 cells of size 1 give -5 + 10 = 5.
    roomCollider->offset = {(float(templateLowerBounds_.x) + float(gridWidth_) * 0.5f) * cell.x,
                            (float(templateLowerBounds_.y) + float(gridHeight_) * 0.5f) * cell.y};
    roomCollider->SetSize({width * cell.x, height * cell.y});
    // The inset is for the trigger alone: props may stand anywhere in the room, so their bounds are the
    // room's whole rectangle about the same centre.
    Rect trigger = roomCollider->bounds();
    // Scales the measured trigger back up to the full room. A trigger 16 wide that covers 16 of 20
    // cells gives 16 * 20 / 16 = 20, and its left edge then moves by (16 - 20) / 2 = -2.
    float fullWidth = trigger.width * float(gridWidth_) / width;
    float fullHeight = trigger.height * float(gridHeight_) / height;
    roomColliderBounds = {trigger.x + (trigger.width - fullWidth) * 0.5f,
                          trigger.y + (trigger.height - fullHeight) * 0.5f, fullWidth, fullHeight};
}

void InstantiatedRoom::DisableCollisionTilemapRenderer() {
    // The tiles stay in place, because the walls and the path costs are taken from them.
    if (collisionTilemap) collisionTilemap->SetVisible(false);
}

// --- Walling up ----------------------------------------------------------------------------------------

bool InstantiatedRoom::IsTemplateCell(Vector2Int cell) const {
    // The grid counts from 0, so the template's lower bounds are taken off before the range check.
    return IsInGrid(cell.x - templateLowerBounds_.x, cell.y - templateLowerBounds_.y);
}

void InstantiatedRoom::BlockOffUnusedDoorWays() {
    for (const Doorway& doorway : room->doorWayList) {
        if (doorway.isConnected) continue;
        // All the layers are patched alike, so that the walls, the art and the minimap agree on
        // the closed doorway.
        for (Tilemap* tilemap : {collisionTilemap, minimapTilemap, groundTilemap, decoration1Tilemap,
                                 decoration2Tilemap, frontTilemap})
            if (tilemap) BlockADoorwayOnTilemapLayer(*tilemap, doorway);
    }
}

void InstantiatedRoom::BlockADoorwayOnTilemapLayer(Tilemap& tilemap, const Doorway& doorway) {
    switch (doorway.orientation) {
        // The opening in a north or south wall runs along x, so it is closed by copying sideways;
        // an east or west one is closed by copying downwards.
        case Orientation::north:
        case Orientation::south:
            BlockDoorwayHorizontally(tilemap, doorway);
            break;
        case Orientation::east:
        case Orientation::west:
            BlockDoorwayVertically(tilemap, doorway);
            break;
        case Orientation::none:
            break;
    }
}

// In place: each destination becomes the next step's source, so the first column of the block is
// repeated over the columns to its right.
void InstantiatedRoom::BlockDoorwayHorizontally(Tilemap& tilemap, const Doorway& doorway) {
    // With start x 4 and width 2, column 4 is copied to 5 and then 5 to 6, so both end up like
    // column 4. The last write lands one column past the block, and xPos must rise for the
    // repetition to work.
    Vector2Int start = doorway.doorwayStartCopyPosition;
    for (int xPos = 0; xPos < doorway.doorwayCopyTileWidth; ++xPos)
        for (int yPos = 0; yPos < doorway.doorwayCopyTileHeight; ++yPos) {
            Vector2Int source{start.x + xPos, start.y - yPos};
            if (!CopyCell(tilemap, source, source + Vector2Int{1, 0})) ReportCopyOutsideMap(doorway);
        }
}

// The first row of the block is repeated over the rows below it.
void InstantiatedRoom::BlockDoorwayVertically(Tilemap& tilemap, const Doorway& doorway) {
    // Rows are counted downwards from the start. With start y 10 and height 3, row 10 goes to 9, 9
    // to 8 and 8 to 7, one row below the block.
    Vector2Int start = doorway.doorwayStartCopyPosition;
    for (int yPos = 0; yPos < doorway.doorwayCopyTileHeight; ++yPos)
        for (int xPos = 0; xPos < doorway.doorwayCopyTileWidth; ++xPos) {
            Vector2Int source{start.x + xPos, start.y - yPos};
            if (!CopyCell(tilemap, source, source - Vector2Int{0, 1})) ReportCopyOutsideMap(doorway);
        }
}

bool InstantiatedRoom::CopyCell(Tilemap& tilemap, Vector2Int source, Vector2Int destination) {
    // Steps that would read or write outside the map are left out; the rest of the block is copied.
    if (!IsTemplateCell(source) || !IsTemplateCell(destination)) return false;
    Vector3Int from{source.x, source.y, 0}, to{destination.x, destination.y, 0};
    Matrix4x4 transformMatrix = tilemap.GetTransformMatrix(from);
    // An empty source cell empties the destination too. The matrix is carried along so that a
    // flipped wall tile stays flipped in its copy.
    tilemap.SetTile(to, tilemap.GetTile(from));
    tilemap.SetTransformMatrix(to, transformMatrix);
    return true;
}

void InstantiatedRoom::ReportCopyOutsideMap(const Doorway& doorway) {
    // The set is keyed by the doorway's address, so a doorway is reported once although many cells
    // on several layers may fail.
    if (!reportedDoorways_.insert(&doorway).second) return;
    Log::Info("Room template " + templateName_ + ": the " + std::string(EnumToString(doorway.orientation)) +
              " doorway at " + CellText(doorway.position) + " has a copy rectangle from " +
              CellText(doorway.doorwayStartCopyPosition) + " that reaches outside the map; the cells " +
              "outside are left alone");
}

// --- Path grids ----------------------------------------------------------------------------------------

void InstantiatedRoom::AddObstaclesAndPreferredPaths() {
    GameResources* resources = GameResources::Instance();
    std::vector<const Tile*> unwalkable;
    const Tile* preferred = nullptr;
    if (resources) {
        // Without GameResources the list stays empty and no tile counts as unwalkable, so each
        // cell gets the default cost.
        unwalkable = resources->enemyUnwalkableCollisionTilesArray;
        preferred = resources->preferredEnemyPathTile;
    }
    aStarMovementPenalty.assign(size_t(gridWidth_) * size_t(gridHeight_), 0);
    for (int x = 0; x < gridWidth_; ++x)
        for (int y = 0; y < gridHeight_; ++y) {
            int& penalty = aStarMovementPenalty[GridIndex(x, y)];
            penalty = Settings::defaultAStarMovementPenalty;
            // Grid cell (0, 0) is the template's lower corner: with lower bounds (-5, 3) it reads
            // tile (-5, 3).
            const Tile* tile =
                collisionTilemap
                    ? collisionTilemap->GetTile({x + templateLowerBounds_.x, y + templateLowerBounds_.y, 0})
                    : nullptr;
            // An empty cell keeps the default cost. Leaving here also stops it from matching a
            // preferred tile that is null.
            if (!tile) continue;
            if (std::find(unwalkable.begin(), unwalkable.end(), tile) != unwalkable.end()) penalty = 0;
            // This test comes last, so a tile that is both unwalkable and preferred ends up
            // walkable at the preferred cost.
            if (tile == preferred) penalty = Settings::preferredPathAStarMovementPenalty;
        }
}

void InstantiatedRoom::AddPropsToRoom(Entity& roomEntity) {
    if (!room->roomTemplate) return;
    // Under the environment entity, so the props go out of play with the room's decorations.
    Entity* parent = environmentEntity ? environmentEntity : &roomEntity;
    for (const RoomTemplateSO::Prop& prop : room->roomTemplate->propList) {
        const Prefab* prefab = Assets::Load<Prefab>(prop.templatePath);
        if (!prefab) {
            Log::Info("Room template " + templateName_ + ": the prop at " + CellText(prop.position) + ", " +
                      prop.templatePath + ", is missing or damaged and left out");
            continue;
        }
        Entity* e = world().Instantiate(*prefab, parent);
        // The prefab's own position is kept as an offset from the middle of the cell. A prop at
        // (3, 4) whose prefab sits at (0, 0.25) lands at (3.5, 4.75).
        Vector3 at = e->transform().localPosition();
        e->transform().SetLocalPosition(
            {at.x + float(prop.position.x) + 0.5f, at.y + float(prop.position.y) + 0.5f, at.z});
    }
}

void InstantiatedRoom::CreateItemObstaclesArray() {
    aStarItemObstacles.assign(size_t(gridWidth_) * size_t(gridHeight_), 0);
}

void InstantiatedRoom::InitializeItemObstaclesArray() {
    std::fill(aStarItemObstacles.begin(), aStarItemObstacles.end(), Settings::defaultAStarMovementPenalty);
}

void InstantiatedRoom::UpdateMoveableObstacles() {
    if (aStarItemObstacles.size() != size_t(gridWidth_) * size_t(gridHeight_)) return;  // not initialised
    // The grid is rebuilt from scratch on each call, so the cells a prop has moved away from
    // become free again.
    InitializeItemObstaclesArray();
    if (!grid) return;
    // The loop below uses the items without a check, so those already destroyed must be gone from
    // the list first.
    std::erase_if(moveableItemsList, [](const Weak<Component>& item) { return !item; });
    for (const Weak<Component>& item : moveableItemsList) {
        auto* box = item->GetComponent<BoxCollider2D>();
        if (!box) continue;
        Rect bounds = box->bounds();
        // Both end cells are included, so a cell that is only partly covered is blocked as well.
        // With a grid of unit cells at the origin, a box from x 2.5 to 4.2 takes cells 2, 3 and 4.
        Vector3Int minCell = grid->WorldToCell({bounds.x, bounds.y, 0});
        Vector3Int maxCell = grid->WorldToCell({bounds.x + bounds.width, bounds.y + bounds.height, 0});
        bool outside = false;
        for (int i = minCell.x; i <= maxCell.x; ++i)
            for (int j = minCell.y; j <= maxCell.y; ++j) {
                int x = i - templateLowerBounds_.x, y = j - templateLowerBounds_.y;
                // A prop may reach past the room, and an index worked out from such a cell would
                // hit a wrong cell or leave the array.
                if (!IsInGrid(x, y)) {
                    outside = true;
                    continue;
                }
                aStarItemObstacles[GridIndex(x, y)] = 0;
            }
        // This runs again whenever the obstacles are updated, so the set limits the message to one
        // for each prop.
        if (outside && reportedProps_.insert(item.Get()).second)
            Log::Info("Room template " + templateName_ + ": the movable prop " + item->name() +
                      " reaches from " + CellText({minCell.x, minCell.y}) + " to " +
                      CellText({maxCell.x, maxCell.y}) +
                      ", outside the room's grid; only its cells inside are marked");
    }
}

// --- Doors ---------------------------------------------------------------------------------------------

void InstantiatedRoom::AddDoorsToRooms(Entity& roomEntity) {
    const RoomNodeTypeSO* type = room->roomNodeType;
    // Corridors get no doors of their own, even at connected doorways that name a door prefab.
    if (type && (type->isCorridorEW || type->isCorridorNS)) return;
    GameResources* resources = GameResources::Instance();
    for (const Doorway& doorway : room->doorWayList) {
        // An unconnected doorway has already been walled up by BlockOffUnusedDoorWays.
        if (!doorway.doorPrefab || !doorway.isConnected) continue;
        Vector3 position{float(doorway.position.x), float(doorway.position.y), 0};
        // Moves the door from the cell's lower left corner to the side it faces. A north doorway
        // at (5, 12) puts it at (5.5, 13), the middle of the cell's top edge; a west one at (10,
        // 0) gives (10, 1.25).
        switch (doorway.orientation) {
            case Orientation::north:
                position += Vector3{0.5f, 1.f, 0};
                break;
            case Orientation::east:
                position += Vector3{1.f, 1.25f, 0};
                break;
            case Orientation::south:
                position += Vector3{0.5f, 0.f, 0};
                break;
            case Orientation::west:
                position += Vector3{0.f, 1.25f, 0};
                break;
            case Orientation::none:
                // Inside the switch this continues the loop over the doorways, so a doorway
                // without a direction gets no door.
                continue;
        }
        // The door hangs under the room entity, which is where LockDoors and UnlockDoorsRoutine
        // search for doors.
        Entity* doorEntity = world().Instantiate(*doorway.doorPrefab, &roomEntity);
        if (!doorEntity) {
            Log::Info("Room template " + templateName_ + ": the door " + doorway.doorPrefab->path() +
                      " of the " + std::string(EnumToString(doorway.orientation)) + " doorway at " +
                      CellText(doorway.position) + " could not be made; the doorway has no door");
            continue;
        }
        doorEntity->transform().SetLocalPosition(position);
        if (type && type->isBossRoom) {
            if (Door* door = doorEntity->GetComponent<Door>()) {
                door->isBossRoomDoor = true;
                // A boss door is shut from the moment it is made. It has not been opened before,
                // so a later unlock leaves it closed and waiting for a touch.
                door->LockDoor();
            }
            if (resources && resources->minimapSkullPrefab) {
                // The skull is placed at each doorway of the boss room that gets a door, at the
                // door's own position.
                if (Entity* skull = world().Instantiate(*resources->minimapSkullPrefab, &roomEntity)) {
                    skull->transform().SetLocalPosition(position);
                } else {
                    Log::Info("Room template " + templateName_ + ": the minimap skull " +
                              resources->minimapSkullPrefab->path() + " could not be made");
                }
            }
        }
    }
}

void InstantiatedRoom::LockDoors() {
    // A fight that starts while an earlier unlock is still waiting keeps its doors shut.
    StopRoutine(unlockRoutine_);
    Entity& root = roomEntity_ ? *roomEntity_ : entity();
    for (Door* door : root.GetComponentsInChildren<Door>())
        door->LockDoor();
    // The room's trigger stays off until UnlockDoorsRoutine turns it on, so no arrival is reported
    // while the doors are locked.
    DisableRoomCollider();
}

void InstantiatedRoom::UnlockDoors(float doorUnlockDelay) {
    // A second call replaces a waiting one, so the delay counts from the latest call.
    StopRoutine(unlockRoutine_);
    unlockRoutine_ = StartRoutine(UnlockDoorsRoutine(doorUnlockDelay));
}

Routine InstantiatedRoom::UnlockDoorsRoutine(float doorUnlockDelay) {
    // A delay of zero or less skips the wait.
    if (doorUnlockDelay > 0) co_await WaitSeconds{doorUnlockDelay};
    // The doors are gathered after the wait, so the list cannot hold a door that went away during
    // it.
    Entity& root = roomEntity_ ? *roomEntity_ : entity();
    for (Door* door : root.GetComponentsInChildren<Door>())
        door->UnlockDoor();
    EnableRoomCollider();
}

void InstantiatedRoom::DisableRoomCollider() {
    if (roomCollider) roomCollider->SetEnabled(false);
}

void InstantiatedRoom::EnableRoomCollider() {
    if (roomCollider) roomCollider->SetEnabled(true);
}

// --- Entry and environment -----------------------------------------------------------------------------

void InstantiatedRoom::OnTriggerEnter(Collider2D& other) {
    if (!room || !other.entity().CompareTag(Settings::playerTag)) return;
    GameManager* gameManager = GameManager::Instance();
    // Coming back into the room that is already current is no change. Without a GameManager there
    // is nothing to compare with, and every entry is reported.
    if (gameManager && gameManager->GetCurrentRoom() == room) return;
    // The mark is set before the event goes out, so its handlers already find the room marked as
    // visited.
    room->isPreviouslyVisited = true;
    StaticEventHandler::CallRoomChangedEvent(room);
}

void InstantiatedRoom::ActivateEnvironmentEntities() {
    // Props made by AddPropsToRoom sit under this entity and are switched with it. In a room
    // without one they hang on the room entity and follow that instead.
    if (environmentEntity) environmentEntity->SetActive(true);
}

void InstantiatedRoom::DeactivateEnvironmentEntities() {
    if (environmentEntity) environmentEntity->SetActive(false);
}

}  // namespace mh
