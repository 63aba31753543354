// Damaged room content: a clear line naming the template, nothing written outside the room's cells, no
// crash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dungeon/RoomTemplateSO.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/tiles/Tilemap.h"
#include "rooms/Door.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/RoomFixtures.h"

namespace mh {
namespace {

using test::MapPlan;

using RoomBadInput = test::RoomTest;

// Returns the matching lines rather than a yes or no, so that a test can ask for exactly one and
// catch a message that is repeated.
std::vector<std::string> LinesWith(const LogCapture& log, const std::string& fragment) {
    std::vector<std::string> out;
    for (const std::string& line : log.Texts(LogLevel::Info))
        if (line.find(fragment) != std::string::npos) out.push_back(line);
    return out;
}

// A square room with a closed ring of wall and collision tiles around open floor. Layers other
// than ground and collision get gid 0 and stay empty.
MapPlan WalledRoom(int size) {
    MapPlan plan;
    plan.width = plan.height = size;
    // The size is captured by value because the plan carries this function out of the scope of the
    // parameter.
    plan.gid = [size](const std::string& tag, int x, int y) -> uint32_t {
        bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
        if (tag == "collisionTilemap") return border ? test::kCollisionGid : 0;
        // The floor picture depends on the column: column 5 gives kFloorGid + 2 and column 6 gives
        // kFloorGid, so a copied cell shows which column it came from.
        if (tag == "groundTilemap") return border ? test::kWallGid : test::kFloorGid + uint32_t(x % 3);
        return 0;
    };
    return plan;
}

TEST_F(RoomBadInput, ARoomWithoutItsCollisionLayerIsSaidAndPlaysAsOpenFloor) {
    // A map without the layer does not load at all; the map reader names the file.
    MapPlan missing = WalledRoom(6);
    missing.omitLayers = {"collisionTilemap"};
    EXPECT_EQ(Template("NoCollisionMap", missing), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "rooms/NoCollisionMap.tmj"));

    // A room object template without the layer.
    std::ifstream in(std::string(MURKHOLD_SOURCE_ASSETS) + "/templates/rooms/Room.json");
    nlohmann::json room = nlohmann::json::parse(in);
    auto& children = room["children"];
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [](const nlohmann::json& c) { return c.value("tag", "") == "collisionTilemap"; }),
        children.end());
    // Must be written before the template that names it is loaded. The map itself still has its
    // collision layer, so loading succeeds and the gap shows when the room is placed.
    WriteAsset("templates/rooms/NoCollision.json", room.dump());
    MapPlan withoutLayerEntity = WalledRoom(6);
    withoutLayerEntity.prefab = "templates/rooms/NoCollision.json";
    const RoomTemplateSO* first = Template("LayerlessPrefab", withoutLayerEntity);
    ASSERT_NE(first, nullptr);

    // A template that lost the layer after loading.
    const RoomTemplateSO* loaded = Template("Trimmed", WalledRoom(6));
    ASSERT_NE(loaded, nullptr);
    RoomTemplateSO trimmed = *loaded;
    // Works on a copy, since the loaded template is const. The copy keeps its path, which the
    // expected message names.
    std::erase_if(trimmed.tileLayers, [](const RoomTileLayer& l) { return l.tag == "collisionTilemap"; });

    for (const RoomTemplateSO* t : {first, static_cast<const RoomTemplateSO*>(&trimmed)}) {
        SCOPED_TRACE(t->path);
        log.Clear();
        InstantiatedRoom& r = Instantiated(PlaceRoom(*t));
        EXPECT_EQ(LinesWith(log, "Room template " + t->path + " has no collision layer").size(), 1u);
        // The wall ring has the same penalty as the middle: without collision tiles no cell
        // differs from open floor.
        EXPECT_THAT(r.aStarMovementPenalty, testing::Each(40));
        // 6 × 6 cells, as the ring has wall tiles on the ground layer and the inside has floor.
        EXPECT_EQ(r.groundTilemap->tileCount(), 36u) << "the other layers are still filled";
        // Lets the per-frame code meet a room without the layer; a crash there would fail the
        // test.
        RunFrames(2);
    }
}

TEST_F(RoomBadInput, ACopyRectangleLeavingTheMapCopiesOnlyInsideIt) {
    MapPlan plan = WalledRoom(8);
    // North: columns 6 … 8 of rows 6 and 7 repeat column 5, and column 8 is beyond the map. East: rows 0 …
    // −2 of column 6 repeat row 1, and two of them are below the map.
    plan.doorways = {{{6, 7}, "north", {5, 7}, 3, 2, ""}, {{7, 1}, "east", {6, 1}, 1, 3, ""}};
    const RoomTemplateSO* t = Template("Overhang", plan);
    ASSERT_NE(t, nullptr);
    InstantiatedRoom& r = Instantiated(PlaceRoom(*t));

    // Each doorway is reported once, not once per cell: the north copy has two cells outside, (8,
    // 7) and (8, 6), and the east copy two, (6, −1) and (6, −2).
    EXPECT_EQ(LinesWith(log, "Room template rooms/Overhang.tmj: the north doorway at (6, 7)").size(), 1u);
    EXPECT_EQ(LinesWith(log, "Room template rooms/Overhang.tmj: the east doorway at (7, 1)").size(), 1u);
    for (Tilemap* layer : {r.groundTilemap, r.decoration1Tilemap, r.decoration2Tilemap, r.frontTilemap,
                           r.collisionTilemap, r.minimapTilemap}) {
        // A layer without tiles has nothing outside the room, so its bounds are not looked at.
        if (layer->tileCount() == 0) continue;
        EXPECT_GE(layer->cellBoundsMin().x, 0);
        EXPECT_GE(layer->cellBoundsMin().y, 0);
        EXPECT_LE(layer->cellBoundsMax().x, 8);
        EXPECT_LE(layer->cellBoundsMax().y, 8);
    }
    // The steps inside the map were made.
    const Tile* floorA = t->GetTile(test::kFloorGid);
    const Tile* floorC = t->GetTile(test::kFloorGid + 2);
    // Column 6 had floorA of its own (6 % 3 = 0), so floorC here can only have come from column 5
    // (5 % 3 = 2).
    EXPECT_EQ(r.groundTilemap->GetTile({6, 6, 0}), floorC);
    EXPECT_EQ(r.groundTilemap->GetTile({7, 6, 0}), floorC) << "the wall cell took the floor of (5, 6)";
    EXPECT_EQ(r.groundTilemap->GetTile({6, 0, 0}), floorA);
    // An empty source cell is copied too: (6, 1) has no collision tile, so the one in the bottom
    // wall is taken away and the way is open.
    EXPECT_EQ(r.collisionTilemap->GetTile({6, 0, 0}), nullptr);
}

TEST_F(RoomBadInput, APropReachingOutOfTheGridMarksOnlyItsCellsInside) {
    const RoomTemplateSO* t = Template("Pushed", WalledRoom(6));
    ASSERT_NE(t, nullptr);
    InstantiatedRoom& r = Instantiated(PlaceRoom(*t));
    // x −1.5 … 1.5 and y 2.25 … 2.75: cells −2 … 1 of row 2.
    Entity* crate = world.CreateEntity("Crate", r.roomEntity());
    crate->transform().SetPosition({0, 2.5f, 0});
    auto* box = crate->AddComponent<BoxCollider2D>();
    box->SetSize({3, 0.5f});
    r.moveableItemsList.push_back(box);
    RunFrames(1);
    // Refreshed three times so that a message given on every refresh would raise the count below.
    for (int i = 0; i < 3; ++i)
        r.UpdateMoveableObstacles();
    // Of the crate's cells −2 … 1 only 0 and 1 exist. The whole grid is compared, because a
    // negative column turned into an index could mark a cell of another row.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(r.aStarItemObstacles[r.GridIndex(x, y)], y == 2 && x <= 1 ? 0 : 40) << x << ", " << y;
    EXPECT_EQ(LinesWith(log, "Room template rooms/Pushed.tmj: the movable prop Crate").size(), 1u)
        << "said once, not on every refresh";
}

// A door template that loaded but can no longer be made (a template it holds went missing since): the
// room says so and goes on without the door.
TEST_F(RoomBadInput, ADoorThatCannotBeMadeIsSaidAndLeftOut) {
    scratch.Write("templates/doors/Leaf.json", R"({"name": "Leaf"})");
    std::unique_ptr<Prefab> door =
        Prefab::FromJson("templates/doors/Hinged.json",
                         R"({"name": "Hinged", "children": [{"template": "templates/doors/Leaf.json"}]})");
    ASSERT_NE(door, nullptr);
    std::filesystem::remove(scratch.path() / "templates/doors/Leaf.json");
    // Drops any cached Leaf, which might otherwise stand in for the deleted file. This comes
    // before the room template is loaded, as that pointer has to stay usable afterwards.
    Assets::Clear();

    MapPlan plan = WalledRoom(8);
    plan.doorways = {{{3, 7}, "north", {1, 7}, 3, 1, ""}};
    const RoomTemplateSO* loaded = Template("Hinged", plan);
    ASSERT_NE(loaded, nullptr);
    RoomTemplateSO withDoor = *loaded;
    // The template gets a bare pointer and no ownership, so the door declared above has to outlive
    // the placing of the room.
    withDoor.doorwayList[0].doorPrefab = door.get();
    log.Clear();
    InstantiatedRoom& r = Instantiated(PlaceRoom(withDoor, {0, 0}, {true}));
    EXPECT_EQ(LinesWith(log,
                        "Room template rooms/Hinged.tmj: the door templates/doors/Hinged.json of the north "
                        "doorway at (3, 7) could not be made")
                  .size(),
              1u);
    // Checks that no partly made door is left under the room entity after the failure.
    EXPECT_TRUE(r.roomEntity()->GetComponentsInChildren<Door>().empty());
    RunFrames(2);
}

}  // namespace
}  // namespace mh
