/*
 * Turns small in-memory descriptions of rooms, graphs and levels into the JSON text that tests
 * write as asset files. A room becomes a Tiled map whose cells come from a callback: one ground
 * tile everywhere, collision on the border outside the doorways. A graph gets its parent lists by
 * searching the child lists of its nodes. These functions check nothing, so a broken description
 * yields a broken file, which the validation tests rely on.
 */
#include "dungeon/DungeonFixtures.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "support/TiledMapWriter.h"

namespace mh::test {

using nlohmann::json;

namespace {
constexpr uint32_t kCollisionGid = 77;  // local id 76 ("collision") + firstgid 1
}  // namespace

std::string RoomMap(const FixtureRoom& room) {
    TiledMap map;
    map.width = room.width;
    map.height = room.height;
    auto isDoorway = [&](int x, int y) {
        for (const auto& d : room.doorways)
            if (d.cell == Vector2Int{x, y}) return true;
        return false;
    };
    // The callback keeps a reference to room, so it must not be called after RoomMap returns.
    map.gid = [&room, isDoorway](const std::string& tag, int x, int y) -> uint32_t {
        bool border = x == 0 || y == 0 || x == room.width - 1 || y == room.height - 1;
        if (tag == "collisionTilemap") return border && !isDoorway(x, y) ? kCollisionGid : 0u;
        return tag == "groundTilemap" ? 1u : 0u;
    };
    for (const auto& d : room.doorways) {
        // A one-cell copy block on the doorway itself: always inside the map.
        bool horizontal = d.orientation == "north" || d.orientation == "south";
        // Walling up writes one column to the right of the block, or one row below it, so the
        // block keeps off the last column and row 0: in a room 5 wide, a north doorway at x 4
        // copies from x 3.
        Vector2Int copy{horizontal ? std::min(d.cell.x, room.width - 2) : d.cell.x,
                        horizontal ? d.cell.y : std::max(d.cell.y, 1)};
        map.doorways.push_back({d.cell, d.orientation, copy, 1, 1, ""});
    }
    map.spawns = room.spawns;
    // Tests patch these by position (1 node type, 2 prefab, 3 spawn parameters), so the order must
    // stay.
    map.properties = {{"guid", room.guid},
                      {"roomNodeType", TypePath(room.type)},
                      {"prefab", "templates/rooms/Room.json"},
                      {"roomEnemySpawnParameters", room.spawnParameters}};
    return TiledMapJson(map);
}

std::string GraphJson(const std::vector<FixtureNode>& nodes) {
    json list = json::array();
    for (const FixtureNode& n : nodes) {
        // Starts as an array so that a node without parents gets [] and not null. With a and b
        // both listing c, c gets ["a", "b"].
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
