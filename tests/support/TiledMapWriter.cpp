/*
 * Turns a TiledMap plan into the JSON text of a Tiled map. Tile layers come first, then one object
 * layer holding doorways, spawns and props, then the map's own properties. Plans count y upwards
 * while Tiled counts rows downwards, so both the tile loop and CellObject flip the vertical axis
 * against the map height.
 */
#include "support/TiledMapWriter.h"

#include <algorithm>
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
// A 16×16 object on a template cell; Tiled counts rows from the top.
json CellObject(int id, const char* type, Vector2Int cell, int height) {
    // Pixel position of the cell's top-left corner: in a map 8 high, cell (2, 0) gives x = 32 and
    // y = (8 - 1 - 0) * 16 = 112, the bottom row.
    return {{"id", id},    {"type", type}, {"x", cell.x * 16}, {"y", (height - 1 - cell.y) * 16},
            {"width", 16}, {"height", 16}};
}
}  // namespace

std::string TiledMapJson(const TiledMap& plan) {
    const int w = plan.width, h = plan.height;
    json layers = json::array();
    int id = 1;
    for (const char* tag : {"groundTilemap", "decoration1Tilemap", "decoration2Tilemap", "frontTilemap",
                            "collisionTilemap", "minimapTilemap"}) {
        // Skipping before id is used keeps the layer ids consecutive when tags are omitted.
        if (std::find(plan.omitLayers.begin(), plan.omitLayers.end(), tag) != plan.omitLayers.end()) continue;
        json data = json::array();
        // Data runs row by row from the top, so with h = 8 row 0 asks the plan for y = 7 and row 7
        // for y = 0. Without a gid function each cell gets 0, Tiled's empty cell.
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                data.push_back(plan.gid ? plan.gid(tag, x, h - 1 - row) : 0u);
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
    // Object ids are counted apart from layer ids and run on through doorways, spawns and props,
    // so no two objects share one.
    int objectId = 1;
    for (const TiledMapDoorway& d : plan.doorways) {
        json o = CellObject(objectId++, "doorway", d.cell, h);
        o["properties"] = json::array(
            {StringProperty("orientation", d.orientation), StringProperty("doorPrefab", d.doorPrefab),
             IntProperty("copyX", d.copyStart.x), IntProperty("copyY", d.copyStart.y),
             IntProperty("copyWidth", d.copyWidth), IntProperty("copyHeight", d.copyHeight)});
        objects.push_back(o);
    }
    for (Vector2Int s : plan.spawns)
        objects.push_back(CellObject(objectId++, "spawn", s, h));
    for (const auto& [cell, path] : plan.props) {
        json o = CellObject(objectId++, "prop", cell, h);
        // The explicit json::array keeps a single property a list; plain braces around one json
        // value may just copy it.
        o["properties"] = json::array({StringProperty("template", path)});
        objects.push_back(o);
    }
    layers.push_back({{"type", "objectgroup"}, {"id", id++}, {"name", "objects"}, {"objects", objects}});
    json properties = json::array();
    for (const auto& [name, value] : plan.properties)
        properties.push_back(StringProperty(name, value));
    json map = {{"type", "map"},
                {"orientation", "orthogonal"},
                {"renderorder", "right-down"},
                {"infinite", false},
                {"tilewidth", 16},
                {"tileheight", 16},
                {"width", w},
                {"height", h},
                {"tilesets", json::array({{{"firstgid", 1}, {"source", "../tilesets/dungeon.tsj"}}})},
                {"layers", layers},
                {"properties", properties}};
    return map.dump(1);
}

}  // namespace mh::test
