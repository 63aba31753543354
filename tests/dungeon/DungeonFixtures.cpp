#include "dungeon/DungeonFixtures.h"

#include <nlohmann/json.hpp>

namespace mh::test {

using nlohmann::json;

namespace {
json StringProperty(const std::string& name, const std::string& value) {
    return {{"name", name}, {"type", "string"}, {"value", value}};
}
json IntProperty(const std::string& name, int value) {
    return {{"name", name}, {"type", "int"}, {"value", value}};
}
constexpr int kCollisionGid = 77;  // local id 76 ("collision") + firstgid 1
}  // namespace

std::string RoomMap(const FixtureRoom& room) {
    const int w = room.width, h = room.height;
    auto isDoorway = [&](int x, int y) {
        for (const auto& d : room.doorways)
            if (d.cell == Vector2Int{x, y}) return true;
        return false;
    };
    json layers = json::array();
    const char* tags[] = {"groundTilemap", "decoration1Tilemap", "decoration2Tilemap",
                          "frontTilemap",  "collisionTilemap",   "minimapTilemap"};
    int id = 1;
    for (const char* tag : tags) {
        json data = json::array();
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                int y = h - 1 - row;
                bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                bool collision = std::string(tag) == "collisionTilemap" && border && !isDoorway(x, y);
                bool ground = std::string(tag) == "groundTilemap";
                data.push_back(collision ? kCollisionGid : ground ? 1 : 0);
            }
        layers.push_back({{"type", "tilelayer"},
                          {"id", id++},
                          {"name", tag},
                          {"width", w},
                          {"height", h},
                          {"x", 0},
                          {"y", 0},
                          {"opacity", 1},
                          {"visible", true},
                          {"data", data},
                          {"properties", json::array({StringProperty("tag", tag)})}});
    }
    json objects = json::array();
    int objectId = 1;
    for (const auto& d : room.doorways) {
        // A one-cell copy block on the doorway itself: always inside the map.
        bool horizontal = d.orientation == "north" || d.orientation == "south";
        int copyX = horizontal ? std::min(d.cell.x, w - 2) : d.cell.x;
        int copyY = horizontal ? d.cell.y : std::max(d.cell.y, 1);
        objects.push_back(
            {{"id", objectId++},
             {"type", "doorway"},
             {"name", d.orientation},
             {"x", d.cell.x * 16},
             {"y", (h - 1 - d.cell.y) * 16},
             {"width", 16},
             {"height", 16},
             {"properties",
              json::array({StringProperty("orientation", d.orientation), StringProperty("doorPrefab", ""),
                           IntProperty("copyX", copyX), IntProperty("copyY", copyY),
                           IntProperty("copyWidth", 1), IntProperty("copyHeight", 1)})}});
    }
    for (Vector2Int s : room.spawns)
        objects.push_back({{"id", objectId++},
                           {"type", "spawn"},
                           {"x", s.x * 16},
                           {"y", (h - 1 - s.y) * 16},
                           {"width", 16},
                           {"height", 16}});
    layers.push_back({{"type", "objectgroup"}, {"id", id++}, {"name", "objects"}, {"objects", objects}});
    json map = {
        {"type", "map"},
        {"orientation", "orthogonal"},
        {"renderorder", "right-down"},
        {"infinite", false},
        {"tilewidth", 16},
        {"tileheight", 16},
        {"width", w},
        {"height", h},
        {"tilesets", json::array({{{"firstgid", 1}, {"source", "../tilesets/dungeon.tsj"}}})},
        {"layers", layers},
        {"properties",
         json::array({StringProperty("guid", room.guid), StringProperty("roomNodeType", TypePath(room.type)),
                      StringProperty("prefab", "templates/rooms/Room.json"),
                      StringProperty("roomEnemySpawnParameters", room.spawnParameters)})}};
    return map.dump(1);
}

std::string GraphJson(const std::vector<FixtureNode>& nodes) {
    json list = json::array();
    for (const FixtureNode& n : nodes) {
        json parents = json::array();
        for (const FixtureNode& p : nodes)
            for (const std::string& c : p.children)
                if (c == n.id) parents.push_back(p.id);
        list.push_back({{"id", n.id},
                        {"roomNodeType", TypePath(n.type)},
                        {"parentRoomNodeIDList", parents},
                        {"childRoomNodeIDList", n.children}});
    }
    return json({{"roomNodeTypeList", "data/dungeon/RoomNodeTypeList.json"}, {"roomNodeList", list}}).dump(1);
}

std::string LevelJson(const std::string& name, const std::vector<std::string>& rooms,
                      const std::vector<std::string>& graphs) {
    return json({{"levelName", name}, {"roomTemplateList", rooms}, {"roomNodeGraphList", graphs}}).dump(1);
}

}  // namespace mh::test
