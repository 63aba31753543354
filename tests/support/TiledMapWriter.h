#pragma once
// Room templates written on the spot as Tiled maps over the real dungeon tileset, for tests that need a
// room of a particular shape: the six tagged tile layers, the "objects" layer of doorways and spawn cells,
// and the map's string properties.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh::test {

struct TiledMapDoorway {
    Vector2Int cell;          // template cell, y up
    std::string orientation;  // "north", "east", "south", "west"
    Vector2Int copyStart;
    int copyWidth = 1;
    int copyHeight = 1;
    std::string doorPrefab;
};

struct TiledMap {
    int width = 8;
    int height = 8;
    // Gid per template cell (y up) by layer tag; null leaves every layer empty.
    std::function<uint32_t(const std::string& tag, int x, int y)> gid;
    // Tags of layers not to write at all.
    std::vector<std::string> omitLayers;
    std::vector<TiledMapDoorway> doorways;
    std::vector<Vector2Int> spawns;
    // Props: the template placed on a cell.
    std::vector<std::pair<Vector2Int, std::string>> props;
    // Map properties, all strings ("guid", "roomNodeType", "prefab", ...).
    std::vector<std::pair<std::string, std::string>> properties;
};

// The .tmj text of the map.
std::string TiledMapJson(const TiledMap& map);

}  // namespace mh::test
