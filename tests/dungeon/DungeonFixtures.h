#pragma once
// Small room templates, graphs and levels written as asset files for the builder's edge cases. Rooms are
// bare Tiled maps over the real tileset and node types: only their size, doorways and spawn cells matter.

#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh::test {

struct FixtureDoorway {
    Vector2Int cell;          // template cell, y up
    std::string orientation;  // "north", ...
};

struct FixtureRoom {
    std::string guid;
    std::string type;  // node type name: "Entrance", "SmallRoom", "CorridorNS", ...
    int width = 5;
    int height = 5;
    std::vector<FixtureDoorway> doorways;
    std::vector<Vector2Int> spawns;
    std::string spawnParameters;  // the JSON list of the map property, "" for none
};

// The .tmj text of a room: six empty layers, collision tiles on the border except at the doorways.
std::string RoomMap(const FixtureRoom& room);

struct FixtureNode {
    std::string id;
    std::string type;  // node type name
    std::vector<std::string> children;
};

// A graph's JSON: parents are worked out from the child lists.
std::string GraphJson(const std::vector<FixtureNode>& nodes);

// A level's JSON over rooms and graphs given by asset path.
std::string LevelJson(const std::string& name, const std::vector<std::string>& rooms,
                      const std::vector<std::string>& graphs);

inline std::string TypePath(const std::string& type) {
    return "data/dungeon/types/" + type + ".json";
}

}  // namespace mh::test
