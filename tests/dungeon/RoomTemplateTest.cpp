// Room templates read from Tiled maps.

#include "dungeon/RoomTemplateSO.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "dungeon/DungeonFixtures.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using nlohmann::json;
using RoomTemplate = test::WorldTest;

// A map of 3 by 2 cells with different values in its cells, so that a swapped row or column shows
// up. The rows of data start at the top. The last ground gid, 2147483654, is 2147483648 + 6: tile
// 6 with the horizontal flip bit set. One object gives its kind as "class" and the other as
// "type", since both spellings have to be read.
constexpr const char* kMap = R"({
  "type": "map", "orientation": "orthogonal", "renderorder": "right-down", "infinite": false,
  "tilewidth": 16, "tileheight": 16, "width": 3, "height": 2,
  "tilesets": [ { "firstgid": 1, "source": "../tilesets/dungeon.tsj" } ],
  "properties": [
    { "name": "guid", "type": "string", "value": "g-1" },
    { "name": "roomNodeType", "type": "string", "value": "data/dungeon/types/SmallRoom.json" },
    { "name": "prefab", "type": "string", "value": "templates/rooms/Room.json" },
    { "name": "ambientMusic", "type": "string", "value": "" },
    { "name": "roomEnemySpawnParameters", "type": "string",
      "value": "[{\"dungeonLevel\": \"data/dungeon/levels/Cave.json\", \"minTotalEnemiesToSpawn\": 2, \"maxTotalEnemiesToSpawn\": 5}]" } ],
  "layers": [
    { "type": "tilelayer", "name": "Ground", "width": 3, "height": 2, "data": [1, 2, 3, 4, 5, 2147483654],
      "properties": [ { "name": "tag", "type": "string", "value": "groundTilemap" } ] },
    { "type": "tilelayer", "name": "D1", "width": 3, "height": 2, "data": [0, 0, 0, 0, 0, 0],
      "properties": [ { "name": "tag", "type": "string", "value": "decoration1Tilemap" } ] },
    { "type": "tilelayer", "name": "D2", "width": 3, "height": 2, "data": [0, 0, 0, 0, 0, 0],
      "properties": [ { "name": "tag", "type": "string", "value": "decoration2Tilemap" } ] },
    { "type": "tilelayer", "name": "Front", "width": 3, "height": 2, "data": [0, 0, 0, 0, 0, 0],
      "properties": [ { "name": "tag", "type": "string", "value": "frontTilemap" } ] },
    { "type": "tilelayer", "name": "Collision", "width": 3, "height": 2, "data": [77, 0, 0, 0, 78, 79],
      "properties": [ { "name": "tag", "type": "string", "value": "collisionTilemap" } ] },
    { "type": "tilelayer", "name": "Minimap", "width": 3, "height": 2, "data": [0, 0, 0, 0, 0, 0],
      "properties": [ { "name": "tag", "type": "string", "value": "minimapTilemap" } ] },
    { "type": "objectgroup", "name": "objects", "objects": [
      { "id": 1, "class": "doorway", "x": 32, "y": 0, "width": 16, "height": 16, "properties": [
        { "name": "orientation", "type": "string", "value": "east" },
        { "name": "doorPrefab", "type": "string", "value": "templates/rooms/Room.json" },
        { "name": "copyX", "type": "int", "value": 2 }, { "name": "copyY", "type": "int", "value": 1 },
        { "name": "copyWidth", "type": "int", "value": 1 }, { "name": "copyHeight", "type": "int", "value": 1 } ] },
      { "id": 2, "type": "spawn", "x": 16, "y": 16, "width": 16, "height": 16 } ] } ] })";

// Follows one small map through loading, with its cells, tiles, objects and links to other assets
// compared with values worked out by hand from kMap.
TEST_F(RoomTemplate, ReadsCellsWithYUpDoorwaysSpawnsAndPropertiesFromTheMap) {
    // Both files have to exist before the first Load, because the room's spawn parameters name the
    // level and the level names the room.
    WriteAsset("rooms/Tiny.tmj", kMap);
    // The level names the room and the room names the level: either may be loaded first.
    WriteAsset("data/dungeon/levels/Cave.json",
               R"({ "levelName": "Cave", "roomTemplateList": ["rooms/Tiny.tmj"], "roomNodeGraphList": [] })");
    const RoomTemplateSO* room = Assets::Load<RoomTemplateSO>("rooms/Tiny.tmj");
    ASSERT_NE(room, nullptr);
    const DungeonLevelSO* cave = Assets::Load<DungeonLevelSO>("data/dungeon/levels/Cave.json");
    ASSERT_NE(cave, nullptr);
    // The level must hold the very object that was loaded above, not a second one made while the
    // circle of references was followed.
    EXPECT_EQ(cave->roomTemplateList, std::vector<const RoomTemplateSO*>{room});

    // The name comes from the file name, as the map has no property for it.
    EXPECT_EQ(room->name, "Tiny");
    EXPECT_EQ(room->guid, "g-1");
    EXPECT_EQ(room->roomNodeType, Assets::Load<RoomNodeTypeSO>("data/dungeon/types/SmallRoom.json"));
    EXPECT_EQ(room->prefab, Assets::Load<Prefab>("templates/rooms/Room.json"));
    // An empty path means no music and is not an error.
    EXPECT_EQ(room->ambientMusic, nullptr);
    EXPECT_EQ(room->lowerBounds, Vector2Int(0, 0));
    // The upper bounds are the last cell, not the size: 3 by 2 gives (2, 1).
    EXPECT_EQ(room->upperBounds, Vector2Int(2, 1));

    ASSERT_EQ(room->tileLayers.size(), 6u);
    const RoomTileLayer* ground = room->GetTileLayer("groundTilemap");
    ASSERT_NE(ground, nullptr);
    // Tiled's top row is template row 1; flip bits stay on the gid.
    EXPECT_EQ(ground->GidAt({0, 1}), 1u);
    EXPECT_EQ(ground->GidAt({2, 1}), 3u);
    EXPECT_EQ(ground->GidAt({0, 0}), 4u);
    EXPECT_EQ(ground->GidAt({2, 0}), tilegid::flipHorizontal | 6u);
    // Column 3 is outside the map and reads as an empty cell.
    EXPECT_EQ(ground->GidAt({3, 0}), 0u);
    // The platform's tiles, shared with the tileset, and the orientation the flip bits give.
    const Tile* cracked = room->GetTile(ground->GidAt({2, 0}));
    ASSERT_NE(cracked, nullptr);
    // Gid 6 less the first gid, 1, is tile 5 of the tileset; the flip bit must be gone before that
    // sum.
    EXPECT_EQ(cracked, room->tilesets[0].tileset->TileAt(5));
    EXPECT_EQ(cracked->name, "floor_cracked_b");
    EXPECT_EQ(cracked->texture, "baked/tilesets/dungeon.png");
    // Only the horizontal flip is set on this gid; the unflipped tile below gives the identity.
    EXPECT_EQ(RoomTemplateSO::GetTransformMatrix(ground->GidAt({2, 0})),
              Matrix4x4::FromFlips(true, false, false));
    EXPECT_EQ(RoomTemplateSO::GetTransformMatrix(ground->GidAt({0, 0})), Matrix4x4::Identity());
    EXPECT_EQ(room->GetTile(0), nullptr);
    const RoomTileLayer* collision = room->GetTileLayer("collisionTilemap");
    // The three collision gids 77, 78 and 79 stand for three different kinds, and an ordinary
    // ground tile has none.
    EXPECT_EQ(room->GetTileKind(collision->GidAt({0, 1})), TileKind::collision);
    EXPECT_EQ(room->GetTileKind(collision->GidAt({1, 0})), TileKind::enemyUnwalkable);
    EXPECT_EQ(room->GetTileKind(collision->GidAt({2, 0})), TileKind::preferredPath);
    EXPECT_EQ(room->GetTileKind(ground->GidAt({0, 1})), TileKind::none);

    ASSERT_EQ(room->doorwayList.size(), 1u);  // read from "class" (Tiled 1.9)
    const Doorway& d = room->doorwayList[0];
    // The object's pixels count down from the top: x 32 is column 2, and y 0 is the top row, y 1
    // in the template.
    EXPECT_EQ(d.position, Vector2Int(2, 1));
    EXPECT_EQ(d.orientation, Orientation::east);
    EXPECT_EQ(d.doorPrefab, room->prefab);
    // copyX and copyY are already template cells with y up, so copyY 1 stays 1, unlike the
    // object's own y.
    EXPECT_EQ(d.doorwayStartCopyPosition, Vector2Int(2, 1));
    EXPECT_EQ(d.doorwayCopyTileWidth, 1);
    EXPECT_FALSE(d.isConnected || d.isUnavailable);
    EXPECT_EQ(room->spawnPositionArray,
              std::vector<Vector2Int>{Vector2Int(1, 0)});  // read from "type" (Tiled 1.8)
    ASSERT_EQ(room->roomEnemySpawnParametersList.size(), 1u);
    EXPECT_EQ(room->roomEnemySpawnParametersList[0].dungeonLevel, cave);
    EXPECT_EQ(room->roomEnemySpawnParametersList[0].maxTotalEnemiesToSpawn, 5);
    // A map may load and still log complaints, so the log has to be empty as well.
    EXPECT_THAT(log.Texts(LogLevel::Error), testing::IsEmpty());
}

// Each case makes one change to a map that is otherwise good, then expects a null and an error
// that names both the file and the fault.
TEST_F(RoomTemplate, ADamagedMapLogsAnErrorNamingTheFileAndDoesNotLoad) {
    json good = json::parse(test::RoomMap({"g", "SmallRoom", 5, 5, {{{2, 4}, "north"}}, {}, ""}));
    // Finds a layer by its tag, the first property of each layer. If no tag matches, the first
    // layer is returned, so a misspelt tag would damage that one instead.
    auto layer = [](json& m, const char* tag) -> json& {
        for (json& l : m["layers"])
            if (l.contains("properties") && l["properties"][0]["value"] == tag) return l;
        return m["layers"][0];
    };
    // The objects are the last layer, and this map has the doorway as its only object.
    auto doorway = [](json& m) -> json& { return m["layers"].back()["objects"][0]; };
    // Several changes go by position. Layer 3 is the front layer, after ground and the two
    // decorations. Map properties 1 and 3 are the node type and the spawn parameters. Doorway
    // properties 0 and 2 are the orientation and copyX. A new layer or property placed before
    // these would shift the damage to something else.
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
        const char* message;
    } cases[] = {
        {"not JSON", nullptr, "not valid JSON"},
        {"a layer without its tag", [&](json& m) { layer(m, "frontTilemap").erase("properties"); },
         "has no \"tag\""},
        {"a missing layer", [&](json& m) { m["layers"].erase(3); },
         "no tile layer is tagged \"frontTilemap\""},
        {"a layer of the wrong size", [&](json& m) { layer(m, "groundTilemap")["width"] = 4; },
         "its size differs"},
        {"a gid in no tileset", [&](json& m) { layer(m, "groundTilemap")["data"][3] = 999; },
         "gid 999 is in no tileset"},
        {"encoded tile data", [&](json& m) { layer(m, "groundTilemap")["encoding"] = "base64"; },
         "plain list"},
        {"an embedded tileset", [&](json& m) { m["tilesets"][0].erase("source"); }, "separate .tsj"},
        {"an unknown object class", [&](json& m) { doorway(m)["type"] = "door"; },
         "\"doorway\" or \"spawn\""},
        {"a doorway without its copy block", [&](json& m) { doorway(m)["properties"].erase(2); },
         "\"copyX\""},
        {"a doorway facing nowhere", [&](json& m) { doorway(m)["properties"][0]["value"] = "up"; },
         "orientation"},
        {"a missing node type", [&](json& m) { m["properties"][1]["value"] = "data/nothing.json"; },
         "\"roomNodeType\": data/nothing.json is missing"},
        {"spawn parameters that are not a list",
         [&](json& m) { m["properties"][3]["value"] = "{\"minTotalEnemiesToSpawn\": 1}"; },
         "must hold a JSON list"},
        {"an unknown map property",
         [&](json& m) {
             m["properties"].push_back({{"name", "guide"}, {"type", "string"}, {"value", ""}});
         },
         "unknown map property \"guide\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own, so no Load can be answered from an earlier one, and
        // the path in the error tells which case it belongs to.
        std::string path = "rooms/Damaged" + std::to_string(n++) + ".tmj";
        // A fresh copy for each case, as the damage is done in place and would otherwise add up.
        json map = good;
        if (c.damage) c.damage(map);
        // The case without a damage function gets text that breaks off in the middle of a list.
        WriteAsset(path, c.damage ? map.dump() : "{ \"layers\": [");
        // Drops the errors of the case before, which could otherwise be taken for this one's.
        log.Clear();
        EXPECT_EQ(Assets::Load<RoomTemplateSO>(path), nullptr);
        EXPECT_THAT(
            log.Texts(LogLevel::Error),
            testing::Contains(testing::AllOf(testing::HasSubstr(path), testing::HasSubstr(c.message))));
    }
    // The same map without damage has to load, which shows that the refusals above come from the
    // changes and not from the fixture.
    WriteAsset("rooms/Good.tmj", good.dump());
    EXPECT_NE(Assets::Load<RoomTemplateSO>("rooms/Good.tmj"), nullptr);
}

}  // namespace
}  // namespace mh
