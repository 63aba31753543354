/*
 * Builds small rooms from generated tile maps and checks what InstantiatedRoom makes of them:
 * walled-up doorways, path penalties and obstacles, room changes, doors, bounds and delayed
 * unlocking. Each test loads a template and places it through the fixture, which also initialises
 * the room, so tiles, penalties, doors and bounds can be read straight after placing. Obstacles,
 * triggers and unlock delays need frames to run first. Expected tiles are read from the template
 * and compared with the placed room's layers.
 */
#include "rooms/InstantiatedRoom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/StaticEventHandler.h"
#include "dungeon/RoomTemplateSO.h"
#include "flow/GameManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Tilemap.h"
#include "platform/tiles/TilemapCollider2D.h"
#include "rooms/Door.h"
#include "rooms/RoomFixtures.h"

namespace mh {
namespace {

using test::kCollisionGid;
using test::kFloorGid;
using test::kPreferredGid;
using test::kUnwalkableGid;
using test::MapDoorway;
using test::MapPlan;

// The order must match the array in LayerOf, which pairs tag and layer by index. The walling test
// also uses the index to give each layer different tiles.
const char* const kLayerTags[] = {"groundTilemap", "decoration1Tilemap", "decoration2Tilemap",
                                  "frontTilemap",  "collisionTilemap",   "minimapTilemap"};

// Gives null for a tag outside the list, so callers assert the result before using it.
Tilemap* LayerOf(const InstantiatedRoom& room, std::string_view tag) {
    Tilemap* layers[] = {room.groundTilemap, room.decoration1Tilemap, room.decoration2Tilemap,
                         room.frontTilemap,  room.collisionTilemap,   room.minimapTilemap};
    for (size_t i = 0; i < 6; ++i)
        if (tag == kLayerTags[i]) return layers[i];
    return nullptr;
}

// Equality compares the tile pointer and the matrix, so the same tile in another orientation
// counts as a different cell.
struct Cell {
    const Tile* tile = nullptr;
    Matrix4x4 matrix;
    bool operator==(const Cell&) const = default;
};

// The gid goes to both lookups with its flip bits, as the matrix depends on them. An empty cell
// becomes a null tile with the identity matrix, and the placed layer has to report the same for
// its empty cells.
Cell FromTemplate(const RoomTemplateSO& t, std::string_view tag, Vector2Int c) {
    uint32_t gid = t.GetTileLayer(tag)->GidAt(c);
    const Tile* tile = t.GetTile(gid);
    return {tile, tile ? RoomTemplateSO::GetTransformMatrix(gid) : Matrix4x4::Identity()};
}

Cell FromLayer(const Tilemap& layer, Vector2Int c) {
    return {layer.GetTile({c.x, c.y, 0}), layer.GetTransformMatrix({c.x, c.y, 0})};
}

// Records the rooms announced on the room-changed channel while it lives.
struct RoomChanges {
    // The channel is static and outlives this recorder, so the destructor must unsubscribe the
    // same pair; otherwise a later event would call into a dead object.
    RoomChanges() { StaticEventHandler::OnRoomChanged.Subscribe(this, &RoomChanges::On); }
    ~RoomChanges() { StaticEventHandler::OnRoomChanged.Unsubscribe(this, &RoomChanges::On); }
    void On(const RoomChangedEventArgs& args) { rooms.push_back(args.room); }
    std::vector<Room*> rooms;
};

using InstantiatedRoomTest = test::RoomTest;

TEST_F(InstantiatedRoomTest, WallingUpRepeatsTheFirstColumnOrRowOnEveryLayer) {
    // Every layer holds different tiles in every cell, a third of them flipped, so a copy shows as a
    // repeated tile and orientation.
    MapPlan plan;
    plan.width = 24;
    plan.height = 12;
    plan.gid = [](const std::string& tag, int x, int y) {
        uint32_t layer = uint32_t(std::find(std::begin(kLayerTags), std::end(kLayerTags), tag) - kLayerTags);
        // Gives gids 1 … 76, all below the collision and path marks that start at 77. Neighbours
        // differ by 7 along a row and by 3 along a column, so a copied cell cannot match the one
        // it replaced. Cell (2, 1) on the first layer gets 1 + 17 = 18, flipped because 2 + 1
        // divides by 3.
        uint32_t gid = 1 + (uint32_t(x * 7 + y * 3) + layer * 11) % 76;
        // The top bit is Tiled's horizontal flip flag; the tile number stays in the lower bits.
        return (x + y) % 3 == 0 ? gid | 0x80000000u : gid;
    };
    struct Case {
        const char* name;
        MapDoorway doorway;
        bool connected;
        // The template cell whose old contents a room cell shows afterwards.
        std::function<Vector2Int(Vector2Int)> source;
    } cases[] = {
        {"north, start (10, 5), 3 × 2",
         {{11, 11}, "north", {10, 5}, 3, 2, ""},
         false,
         [](Vector2Int c) {
             // Column 10 is the source, and the three columns to its right take its contents in
             // rows 5 and 4, counting down from the start. Cell (12, 4) therefore shows what (10,
             // 4) held.
             return c.x >= 10 && c.x <= 13 && c.y >= 4 && c.y <= 5 ? Vector2Int{10, c.y} : c;
         }},
        {"east, start (20, 8), 2 × 3",
         {{23, 6}, "east", {20, 8}, 2, 3, ""},
         false,
         [](Vector2Int c) {
             // Here row 8 is the source and the three rows below it are filled, in columns 20 and
             // 21. Cell (21, 6) shows what (21, 8) held.
             return c.x >= 20 && c.x <= 21 && c.y >= 5 && c.y <= 8 ? Vector2Int{c.x, 8} : c;
         }},
        {"north, connected", {{11, 11}, "north", {10, 5}, 3, 2, ""}, true, [](Vector2Int c) { return c; }},
    };
    // Numbers the template names, so each case writes and loads a map file of its own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan.doorways = {c.doorway};
        const RoomTemplateSO* t = Template("Walls" + std::to_string(n++), plan);
        ASSERT_NE(t, nullptr);
        InstantiatedRoom& room = Instantiated(PlaceRoom(*t, {0, 0}, {c.connected}));
        for (const char* tag : kLayerTags) {
            SCOPED_TRACE(tag);
            Tilemap* layer = LayerOf(room, tag);
            ASSERT_NE(layer, nullptr);
            // The whole layer is compared, so a copy that runs past its area fails as well. ASSERT
            // ends the test at the first wrong cell, where EXPECT could report up to 288 for each
            // layer.
            for (int y = 0; y < plan.height; ++y)
                for (int x = 0; x < plan.width; ++x)
                    ASSERT_EQ(FromLayer(*layer, {x, y}), FromTemplate(*t, tag, c.source({x, y})))
                        << "cell (" << x << ", " << y << ")";
        }
    }
}

TEST_F(InstantiatedRoomTest, PenaltyGridReadsTheCollisionLayerAndPropsBlockCellsTheyTouch) {
    MapPlan plan;
    plan.width = 8;
    plan.height = 10;
    // The return type is spelled out because the plain 0 is an int and the gids are uint32_t,
    // which a lambda cannot deduce to one type.
    plan.gid = [](const std::string& tag, int x, int y) -> uint32_t {
        if (tag != "collisionTilemap" || y != 1) return 0;
        switch (x) {
            case 1:
                return kPreferredGid;
            case 2:
                return kCollisionGid;
            case 3:
                return kUnwalkableGid;
            case 4:
                return kFloorGid;  // a tile that is neither: floor
            default:
                return 0;
        }
    };
    const RoomTemplateSO* t = Template("Penalties", plan);
    ASSERT_NE(t, nullptr);
    Room& placed = PlaceRoom(*t);
    InstantiatedRoom& room = Instantiated(placed);
    // 8 × 10 cells. Width and height differ, so swapping x and y in the index would show.
    ASSERT_EQ(room.aStarMovementPenalty.size(), 80u);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 10; ++y) {
            // Outside row 1 each cell has the default penalty of 40. In row 1 the preferred path
            // at x = 1 costs 1, the collision and unwalkable tiles at x = 2 and 3 give 0, and the
            // floor tile at x = 4 keeps 40.
            int expected = y != 1 || x == 0 || x > 4 ? 40 : x == 1 ? 1 : x == 4 ? 40 : 0;
            EXPECT_EQ(room.aStarMovementPenalty[room.GridIndex(x, y)], expected) << x << ", " << y;
        }
    // Checks the layout without GridIndex: x times the height plus y is 11 for cell (1, 1). Stored
    // row by row, that cell would be at 1 * 8 + 1 = 9.
    EXPECT_EQ(room.aStarMovementPenalty[1 * 10 + 1], 1) << "stored column by column";
    // The enemies' marks are not walls: only the collision tile is solid for the player.
    auto* walls = room.collisionTilemap->GetComponent<TilemapCollider2D>();
    ASSERT_NE(walls, nullptr);
    // With exactly one collider, the box fetched below must be the one for the collision tile at
    // (2, 1).
    ASSERT_EQ(walls->colliderCount(), 1u);
    auto* wall = room.collisionTilemap->GetComponent<BoxCollider2D>();
    EXPECT_EQ(wall->bounds(), (Rect{2, 1, 1, 1}));
    EXPECT_FALSE(room.collisionTilemap->visible());

    // Until the first refresh every obstacle cell is 0.
    EXPECT_THAT(room.aStarItemObstacles, testing::Each(0));
    // A prop whose box spans x 3.25 … 5.0 and y 7.5 … 7.875: its maximum corner only reaches the lower
    // left edge of cell (5, 7), which counts.
    Entity* prop = world.CreateEntity("Crate", room.roomEntity());
    prop->transform().SetPosition({4.125f, 7.6875f, 0});
    auto* box = prop->AddComponent<BoxCollider2D>();
    // Half of this size is 0.875 by 0.1875, which around the centre (4.125, 7.6875) gives the span
    // described above.
    box->SetSize({1.75f, 0.375f});
    // The box has to be in the list before the frame runs, because the obstacle grid is refreshed
    // during that frame.
    room.moveableItemsList.push_back(box);
    RunFrames(1);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 10; ++y) {
            // The refresh writes free cells too: they change from 0 to 40, and just the three
            // cells (3, 7), (4, 7) and (5, 7) stay at 0.
            bool covered = y == 7 && x >= 3 && x <= 5;
            EXPECT_EQ(room.aStarItemObstacles[room.GridIndex(x, y)], covered ? 0 : 40) << x << ", " << y;
        }
}

TEST_F(InstantiatedRoomTest, OnlyThePlayerEnteringAnotherRoomRaisesARoomChange) {
    // The current room is kept by the GameManager, so one must exist before the player enters.
    world.CreateEntity("GameManager")->AddComponent<GameManager>();
    MapPlan plan;
    plan.width = plan.height = 10;
    const RoomTemplateSO* t = Template("Hall", plan);
    ASSERT_NE(t, nullptr);
    Room& room = PlaceRoom(*t, {20, 0});
    RoomChanges changes;
    // The room covers x 20 … 30 and y 0 … 10, so one point is its centre and the other lies 10
    // units beyond its right edge.
    Vector3 inside{25, 5, 0}, outside{40, 5, 0};

    for (const char* tag : {"Enemy", "Untagged"}) {
        // Each body gets frames outside before it is moved, so that its arrival is a fresh entry
        // into the trigger.
        Entity* other = Mover(tag, outside);
        RunFrames(3);
        other->transform().SetPosition(inside);
        RunFrames(3);
        EXPECT_TRUE(changes.rooms.empty()) << tag;
        world.Destroy(other);
    }
    Entity* player = Mover(std::string(Settings::playerTag), outside);
    RunFrames(3);
    player->transform().SetPosition(inside);
    RunFrames(3);
    EXPECT_THAT(changes.rooms, testing::ElementsAre(&room));
    EXPECT_TRUE(room.isPreviouslyVisited);
    EXPECT_EQ(GameManager::Instance()->GetCurrentRoom(), &room);

    // Walking out and back into the room that is already current says nothing.
    player->transform().SetPosition(outside);
    RunFrames(3);
    player->transform().SetPosition(inside);
    RunFrames(3);
    EXPECT_EQ(changes.rooms.size(), 1u);
}

// The order north, east, south, west matters: PlaceRoom matches its connected flags to doorways by
// position, and doors are later expected in the same order. South names no door prefab. The copy
// sizes are 0, so an unconnected doorway leaves nothing to copy.
MapPlan RoomWithFourDoorways(const std::string& type) {
    MapPlan plan;
    plan.width = plan.height = 12;
    plan.type = type;
    plan.doorways = {{{5, 11}, "north", {3, 11}, 0, 0, "templates/doors/DoorNS.json"},
                     {{11, 5}, "east", {11, 7}, 0, 0, "templates/doors/DoorEW.json"},
                     {{5, 0}, "south", {3, 0}, 0, 0, ""},
                     {{0, 5}, "west", {0, 7}, 0, 0, "templates/doors/DoorEW.json"}};
    return plan;
}

// Looks at direct children only and keeps their order, which lets a test pair the skull at an
// index with the door at that index.
std::vector<Entity*> ChildrenNamed(Entity& parent, std::string_view name) {
    std::vector<Entity*> out;
    for (Transform* child : parent.transform().children())
        if (child->entity().name() == name) out.push_back(&child->entity());
    return out;
}

TEST_F(InstantiatedRoomTest, DoorsGoInConnectedDoorwaysOfRoomsAndBossDoorsStartLockedUnderASkull) {
    // North and east are connected and name a door; south is connected without one; west names one but
    // leads nowhere.
    struct Case {
        const char* type;
        size_t doors;
        bool boss;
    } cases[] = {{"SmallRoom", 2, false}, {"CorridorNS", 0, false}, {"BossRoom", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const RoomTemplateSO* t = Template(std::string("Doors") + c.type, RoomWithFourDoorways(c.type));
        ASSERT_NE(t, nullptr);
        // The flags stand for north, east, south and west. South has no prefab and west no
        // connection, which leaves two doors in a room that takes doors.
        InstantiatedRoom& room = Instantiated(PlaceRoom(*t, {0, 0}, {true, true, true, false}));
        std::vector<Door*> doors = room.roomEntity()->GetComponentsInChildren<Door>();
        ASSERT_EQ(doors.size(), c.doors);
        // A corridor gets no doors even where its doorways are connected and name one, so there is
        // nothing to index below.
        if (c.doors == 0) continue;
        EXPECT_EQ(doors[0]->transform().localPosition(),
                  Vector3(5.5f, 12.f, 0.f));  // north: (x + 0.5, y + 1)
        EXPECT_EQ(doors[1]->transform().localPosition(),
                  Vector3(12.f, 6.25f, 0.f));  // east: (x + 1, y + 1.25)
        std::vector<Entity*> skulls = ChildrenNamed(*room.roomEntity(), "MinimapSkull");
        // The sizes must agree before the loop, which reads one skull for each door of a boss
        // room.
        ASSERT_EQ(skulls.size(), c.boss ? doors.size() : 0u);
        for (size_t i = 0; i < doors.size(); ++i) {
            Door& door = *doors[i];
            EXPECT_EQ(door.isBossRoomDoor, c.boss);
            EXPECT_FALSE(door.isOpen);
            // A locked door is solid with its trigger off, so touching it cannot open it; an
            // unlocked closed door is the reverse.
            EXPECT_EQ(door.doorCollider->enabled(), c.boss) << "solid while locked";
            EXPECT_EQ(door.doorTrigger->enabled(), !c.boss);
            if (c.boss) {
                EXPECT_EQ(skulls[i]->transform().localPosition(), door.transform().localPosition());
            }
        }
    }
    // South and west: (x + 0.5, y) and (x, y + 1.25).
    MapPlan other = RoomWithFourDoorways("SmallRoom");
    // South gets the prefab it lacks. North names one as well but is left unconnected below, so
    // the two doors found must be south and west.
    other.doorways[0].doorPrefab = other.doorways[2].doorPrefab = "templates/doors/DoorNS.json";
    const RoomTemplateSO* t = Template("DoorsSouthWest", other);
    InstantiatedRoom& room = Instantiated(PlaceRoom(*t, {0, 0}, {false, false, true, true}));
    std::vector<Door*> doors = room.roomEntity()->GetComponentsInChildren<Door>();
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(doors[0]->transform().localPosition(), Vector3(5.5f, 0.f, 0.f));
    EXPECT_EQ(doors[1]->transform().localPosition(), Vector3(0.f, 6.25f, 0.f));
}

TEST_F(InstantiatedRoomTest, TheTriggerStaysInsideTheRoomWhilePropsKeepToAllOfIt) {
    MapPlan plan;
    plan.width = 10;
    plan.height = 8;
    const RoomTemplateSO* t = Template("Bounds", plan);
    ASSERT_NE(t, nullptr);
    InstantiatedRoom& room = Instantiated(PlaceRoom(*t, {20, 30}));
    ASSERT_NE(room.roomCollider, nullptr);
    // The expected trigger rests on this inset: 20 + 2 = 22 and 30 + 2 = 32 for the corner, 10 - 4
    // = 6 and 8 - 4 = 4 for the size.
    ASSERT_EQ(room.roomTriggerInset, 2);
    // The room covers world x 20 … 30 and y 30 … 38; its trigger keeps two cells clear of every wall.
    EXPECT_EQ(room.roomCollider->bounds(), (Rect{22, 32, 6, 4}));
    // The stored bounds keep the full room without the inset, so props may go right up to the
    // walls.
    EXPECT_EQ(room.roomColliderBounds, (Rect{20, 30, 10, 8}));
}

TEST_F(InstantiatedRoomTest, UnlockingWaitsItsDelayWithTheRoomTriggerOff) {
    const RoomTemplateSO* t = Template("Fight", RoomWithFourDoorways("SmallRoom"));
    ASSERT_NE(t, nullptr);
    // All four doorways are connected, yet only three doors appear because south names no prefab.
    InstantiatedRoom& room = Instantiated(PlaceRoom(*t, {0, 0}, {true, true, true, true}));
    std::vector<Door*> doors = room.roomEntity()->GetComponentsInChildren<Door>();
    ASSERT_EQ(doors.size(), 3u);
    // True only if every door is solid and has its trigger off, so a false result means that at
    // least one door is unlocked.
    auto locked = [&] {
        for (Door* d : doors)
            if (!d->doorCollider->enabled() || d->doorTrigger->enabled()) return false;
        return true;
    };

    room.LockDoors();
    EXPECT_TRUE(locked());
    // Locking also switches the room's own trigger off, and it has to come back together with the
    // doors.
    EXPECT_FALSE(room.roomCollider->enabled());
    room.UnlockDoors(0);
    EXPECT_FALSE(locked()) << "a delay of 0 unlocks inside the call";
    EXPECT_TRUE(room.roomCollider->enabled());

    room.LockDoors();
    // The two checks, at 54 and 66 frames, place the unlock between 0.9 and 1.1 seconds. During
    // the wait the doors stay locked and the room trigger stays off.
    room.UnlockDoors(Settings::doorUnlockDelay);
    RunFrames(54);  // 0.9 s
    EXPECT_TRUE(locked());
    EXPECT_FALSE(room.roomCollider->enabled());
    RunFrames(12);  // 1.1 s
    EXPECT_FALSE(locked());
    EXPECT_TRUE(room.roomCollider->enabled());
}

}  // namespace
}  // namespace mh
