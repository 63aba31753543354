/*
 * Draws a Tiled room map into one picture. RenderRoom reads the map, loads each tileset through
 * LoadTileset and compares its picture with the tile count it claims, then finds the tile layers
 * by their tag and has DrawLayer blend the wanted ones over a dark ground, lowest first. The size
 * checks have to come before the drawing, because DrawLayer reads tile pixels without testing
 * bounds of its own.
 */
#include "tools/artbaker/RoomRenderer.h"

#include <nlohmann/json.hpp>

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

// Tiled keeps a cell's orientation in the top bits of its gid. A raw value of 0x80000005 is gid 5
// flipped horizontally.
constexpr uint32_t kFlipHorizontal = 0x80000000u;
constexpr uint32_t kFlipVertical = 0x40000000u;
constexpr uint32_t kFlipDiagonal = 0x20000000u;
constexpr uint32_t kGidMask = 0x0fffffffu;  // also drops Tiled's hexagonal-rotation bit

// The void between rooms, the darkest colour of the project palette.
constexpr Rgba kBackground{11, 10, 16, 255};

// One tileset of the map. Its tiles own the gids from firstGid up to firstGid + tileCount - 1,
// laid out in rows of the given number of columns.
struct LoadedTileset {
    uint32_t firstGid = 0;
    int columns = 0, tileCount = 0, tileWidth = 0, tileHeight = 0;
    Image image;
};

nlohmann::json ParseJson(const std::filesystem::path& file) {
    try {
        return nlohmann::json::parse(ReadTextFile(file));
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(file.string(), 0, std::string("not valid JSON: ") + e.what());
    }
}

// Looks for a picture under the asset roots when it is not where the tileset says. With roots
// "assets" and "extra", a missing "assets/cave/wall.png" is also tried as "extra/cave/wall.png".
// When nothing is found the first path comes back, so that the loading error names the place the
// tileset asked for.
std::filesystem::path FindImage(const std::filesystem::path& image,
                                const std::vector<std::filesystem::path>& roots) {
    std::error_code error;
    if (roots.empty() || std::filesystem::exists(image, error)) return image;
    // Both paths are made absolute and normalised first, because lexically_relative compares only
    // their text.
    const std::filesystem::path relative =
        std::filesystem::absolute(image, error)
            .lexically_normal()
            .lexically_relative(std::filesystem::absolute(roots.front(), error).lexically_normal());
    // An empty result or a leading ".." means that the picture is not inside the first root, so it
    // has no counterpart in the others.
    if (relative.empty() || *relative.begin() == "..") return image;
    for (const std::filesystem::path& root : roots) {
        if (std::filesystem::exists(root / relative, error)) return root / relative;
    }
    return image;
}

LoadedTileset LoadTileset(const nlohmann::json& tileset, const std::filesystem::path& folder,
                          const std::string& fileName, const std::vector<std::filesystem::path>& roots) {
    LoadedTileset loaded;
    try {
        loaded.firstGid = tileset.at("firstgid").get<uint32_t>();
        std::filesystem::path imageFolder = folder;
        nlohmann::json body = tileset;
        // The map holds either the whole tileset or just firstgid and the name of a file with the
        // rest. A picture path is relative to the file it is written in, so the folder changes
        // along with the body.
        if (tileset.contains("source")) {
            std::filesystem::path source = folder / tileset.at("source").get<std::string>();
            body = ParseJson(source);
            imageFolder = source.parent_path();
        }
        loaded.columns = body.at("columns").get<int>();
        loaded.tileCount = body.at("tilecount").get<int>();
        loaded.tileWidth = body.at("tilewidth").get<int>();
        loaded.tileHeight = body.at("tileheight").get<int>();
        loaded.image = Image::LoadPng(FindImage(imageFolder / body.at("image").get<std::string>(), roots));
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(fileName, 0, std::string("bad tileset entry: ") + e.what());
    }
    return loaded;
}

// Reads the custom property "tag", by which RenderRoom picks layers; the layer's own name plays no
// part. Without a string value under that name the tag is empty.
std::string LayerTag(const nlohmann::json& layer) {
    if (auto properties = layer.find("properties"); properties != layer.end() && properties->is_array()) {
        for (const nlohmann::json& property : *properties) {
            if (property.value("name", "") == "tag" && property.contains("value") &&
                property["value"].is_string()) {
                return property["value"].get<std::string>();
            }
        }
    }
    return "";
}

void DrawLayer(Image& target, const nlohmann::json& layer, int width, int height, int tileSize,
               const std::vector<LoadedTileset>& tilesets, uint8_t alpha, const std::string& fileName) {
    const nlohmann::json& data = layer.at("data");
    const std::string layerName = layer.value("name", "");
    // The cells below are indexed without a further check, so the count has to match exactly.
    if (!data.is_array() || data.size() != static_cast<size_t>(width) * height) {
        throw BakeError(fileName, 0, "layer '" + layerName + "' does not hold width × height gids");
    }
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t raw = data[static_cast<size_t>(row) * width + column].get<uint32_t>();
            const uint32_t gid = raw & kGidMask;
            // Gid 0 is an empty cell, and what was drawn before shows through.
            if (gid == 0) continue;
            // The owner is the tileset with the highest firstGid not above the gid, whatever order
            // they are listed in. With first gids 1 and 65, gid 70 belongs to the second one as id
            // 5.
            const LoadedTileset* set = nullptr;
            for (const LoadedTileset& candidate : tilesets) {
                if (candidate.firstGid <= gid && (!set || candidate.firstGid > set->firstGid))
                    set = &candidate;
            }
            const int id = set ? static_cast<int>(gid - set->firstGid) : -1;
            // An id past the end of the chosen tileset lies in a gap between tilesets or behind
            // the last one.
            if (!set || id >= set->tileCount) {
                throw BakeError(fileName, 0,
                                "layer '" + layerName + "' row " + std::to_string(row) + " column " +
                                    std::to_string(column) + " holds gid " + std::to_string(gid) +
                                    ", which is in no tileset");
            }
            // With 4 columns of 16-pixel tiles, id 5 is in column 1 and row 1, so its picture
            // starts at 16, 16.
            const int left = (id % set->columns) * set->tileWidth;
            const int top = (id / set->columns) * set->tileHeight;
            for (int y = 0; y < tileSize; ++y) {
                for (int x = 0; x < tileSize; ++x) {
                    // Tiled orients a cell by a diagonal flip first, then horizontal, then vertical; walking
                    // back from the cell's pixel undoes them in reverse.
                    int u = x, v = y;
                    if (raw & kFlipVertical) v = tileSize - 1 - v;
                    if (raw & kFlipHorizontal) u = tileSize - 1 - u;
                    // With the diagonal and horizontal flags set on a 16-pixel tile, the cell's
                    // pixel 0, 0 first becomes 15, 0 and then 0, 15. The tile's bottom left corner
                    // lands at the top left, a quarter turn clockwise.
                    if (raw & kFlipDiagonal) std::swap(u, v);
                    Rgba colour = set->image.At(left + u, top + v);
                    // Scales the pixel's own alpha by the layer's: 255 changes nothing, while 200
                    // under a layer alpha of 150 becomes 117.
                    colour.a = static_cast<uint8_t>(colour.a * alpha / 255);
                    target.Blend(column * tileSize + x, row * tileSize + y, colour);
                }
            }
        }
    }
}

}  // namespace

Image RenderRoom(const std::filesystem::path& mapFile, const RoomRenderOptions& options) {
    const std::string fileName = mapFile.string();
    nlohmann::json map = ParseJson(mapFile);
    int width = 0, height = 0, tileSize = 0;
    std::vector<LoadedTileset> tilesets;
    try {
        width = map.at("width").get<int>();
        height = map.at("height").get<int>();
        tileSize = map.at("tilewidth").get<int>();
        // The BakeErrors thrown inside this block pass its handler, which catches only the JSON
        // library's exceptions.
        if (map.at("tileheight").get<int>() != tileSize || width <= 0 || height <= 0 || tileSize <= 0) {
            throw BakeError(fileName, 0, "expected square tiles and a positive width and height");
        }
        for (const nlohmann::json& tileset : map.at("tilesets")) {
            tilesets.push_back(LoadTileset(tileset, mapFile.parent_path(), fileName, options.assetRoots));
            const LoadedTileset& loaded = tilesets.back();
            if (loaded.tileWidth != tileSize || loaded.tileHeight != tileSize) {
                throw BakeError(fileName, 0, "a tileset's tile size differs from the map's");
            }
            // The row count is rounded up so that a partly filled last row counts: 10 tiles in 4
            // columns need (10 + 3) / 4 = 3 rows.
            if (loaded.image.width() < loaded.columns * tileSize ||
                loaded.image.height() < (loaded.tileCount + loaded.columns - 1) / loaded.columns * tileSize) {
                throw BakeError(fileName, 0, "a tileset's image is smaller than its tile count says");
            }
        }
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(fileName, 0, std::string("not a room map: ") + e.what());
    }

    // The pointers lead into map, which must stay unchanged until drawing is done. When two tile
    // layers share a tag, the later one replaces the earlier.
    std::map<std::string, const nlohmann::json*> byTag;
    for (const nlohmann::json& layer : map.at("layers")) {
        if (layer.value("type", "") == "tilelayer") byTag[LayerTag(layer)] = &layer;
    }
    Image image(width * tileSize, height * tileSize);
    image.Fill(kBackground);
    auto draw = [&](const char* tag, uint8_t alpha) {
        auto found = byTag.find(tag);
        // A room need not have every layer; a missing one is passed over without an error.
        if (found == byTag.end()) return;
        try {
            DrawLayer(image, *found->second, width, height, tileSize, tilesets, alpha, fileName);
        } catch (const nlohmann::json::exception& e) {
            throw BakeError(fileName, 0, std::string("layer '") + tag + "': " + e.what());
        }
    };
    // The minimap layer is drawn alone, and the collision option has no effect with it.
    if (options.minimap) {
        draw("minimapTilemap", 255);
    } else {
        // The list runs from bottom to top, since each layer is blended over those before it.
        for (const char* tag :
             {"groundTilemap", "decoration1Tilemap", "decoration2Tilemap", "frontTilemap"}) {
            draw(tag, 255);
        }
        // Drawn last and partly transparent, so that the art stays visible beneath the collision
        // tiles.
        if (options.collision) draw("collisionTilemap", 150);
    }
    return image.Scaled(options.scale);
}

}  // namespace mh::artbake
