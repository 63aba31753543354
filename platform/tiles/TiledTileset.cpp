/*
 * Builds a TiledTileset from a parsed .tsj file in two passes. The first checks the sizes and lays
 * out one tile per local id with its rectangle in the sheet; the second goes through the file's
 * "tiles" list and adds names, kinds and animations to the ids it mentions. The order matters,
 * because an animation frame takes its rectangle from the finished grid through TileAt, even for a
 * tile later in the sheet. A damaged animation costs only that animation, while a bad size, id or
 * kind is logged and gives null.
 */
#include "platform/tiles/TiledTileset.h"

#include "platform/runtime/JsonFieldReader.h"
#include "platform/runtime/Limits.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/tiles/TiledJson.h"

namespace mh {

namespace {
// Tiled's tile animation: [{"tileid": local id, "duration": milliseconds}, ...]. Animation is only a look,
// so a damaged one is said and the tile stays still; the tileset itself still loads.
void ReadAnimation(const nlohmann::json& animation, const TiledTileset& set, Tile& tile,
                   const std::string& file) {
    // Frames gather here and reach the tile only once the whole list has passed, so a bad third
    // frame does not leave a two-frame animation behind.
    std::vector<TileFrame> frames;
    auto bad = [&](const std::string& why) {
        Log::Error(file + ": tile " + std::to_string(tile.localId) +
                   (tile.name.empty() ? std::string() : " (" + tile.name + ")") + ": animation: " + why +
                   "; the tile is drawn still");
    };
    if (!animation.is_array()) return bad("expected a list of frames");
    for (size_t i = 0; i < animation.size(); ++i) {
        const nlohmann::json& frame = animation[i];
        std::string where = "frame " + std::to_string(i);
        auto id = frame.is_object() ? frame.find("tileid") : frame.end();
        auto duration = frame.is_object() ? frame.find("duration") : frame.end();
        if (id == frame.end() || !id->is_number_integer() || !set.TileAt(id->get<int>()))
            return bad(where + " needs a tileid of a tile of the sheet");
        std::optional<float> ms = duration == frame.end() ? std::nullopt : json_numbers::ToFloat(*duration);
        // Written as a negated comparison so that NaN is refused too.
        if (!ms || !(*ms > 0)) return bad(where + " needs a duration of more than 0 milliseconds");
        // Durations change from milliseconds to seconds here: 250 is stored as 0.25.
        frames.push_back({set.TileAt(id->get<int>())->rect, *ms / 1000.f});
    }
    tile.animation = std::move(frames);
}
}  // namespace

int TiledTileset::FindTile(std::string_view tileName) const {
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].name == tileName) return int(i);
    return -1;
}

std::unique_ptr<TiledTileset> TiledTileset::LoadFromFile(const AssetFile& file) {
    nlohmann::json j;
    if (!ParseJsonFile(file, j)) return nullptr;
    auto fail = [&](const std::string& why) {
        Log::Error(file.path + ": " + why);
        return nullptr;
    };
    if (!j.is_object()) return fail("expected a Tiled tileset object");
    auto set = std::make_unique<TiledTileset>();
    set->path = file.path;
    // Every size is bounded before the tiles are made from it: a tilecount of 2^31 - 1 would allocate
    // gigabytes, and a huge tile width times a column overflows.
    auto integer = [&](const char* key, int& out, int low, int high) {
        // A missing key fails like a bad value, so optional keys are tested with contains first.
        // out is written only on success.
        auto it = j.find(key);
        std::optional<int> v = it == j.end() ? std::nullopt : json_numbers::ToInt(*it);
        if (!v || *v < low || *v > high) return false;
        out = *v;
        return true;
    };
    int tileCount = 0;
    if (!integer("tilewidth", set->tileWidth, 1, kMaxTileSize) ||
        !integer("tileheight", set->tileHeight, 1, kMaxTileSize))
        return fail("tilewidth and tileheight must be whole numbers from 1 to " +
                    std::to_string(kMaxTileSize));
    if (!integer("tilecount", tileCount, 0, kMaxTilesetTiles))
        return fail("tilecount must be a whole number from 0 to " + std::to_string(kMaxTilesetTiles));
    if (j.contains("columns") && !integer("columns", set->columns, 0, kMaxTilesetTiles))
        return fail("columns must be a whole number from 0 to " + std::to_string(kMaxTilesetTiles));
    if (auto n = j.find("name"); n != j.end() && n->is_string()) set->name = n->get<std::string>();
    if (auto im = j.find("image"); im != j.end() && im->is_string()) set->image = im->get<std::string>();
    set->imagePath = set->image.empty() ? std::string() : tiled::ResolveRelative(file.path, set->image);
    int imageHeight = 0;
    if (j.contains("imageheight") && !integer("imageheight", imageHeight, 0, kMaxTextureSize))
        return fail("imageheight must be a whole number from 0 to " + std::to_string(kMaxTextureSize));
    // Without a stated height it is worked out from the rows, rounded up: 10 tiles in 4 columns of
    // 16-pixel tiles make (10 + 3) / 4 = 3 rows, 48 pixels.
    if (!j.contains("imageheight") && set->columns > 0)
        imageHeight = (tileCount + set->columns - 1) / set->columns * set->tileHeight;
    // Both vectors get the same length, because KindOf checks its id against tiles alone before it
    // indexes kinds. Tiles are handed out by address, so the vector must not be resized after
    // loading.
    set->tiles.resize(size_t(tileCount));
    set->kinds.resize(size_t(tileCount), TileKind::none);
    for (int id = 0; id < tileCount; ++id) {
        Tile& tile = set->tiles[size_t(id)];
        tile.localId = id;
        tile.texture = set->imagePath;
        // With 8 columns of 16 × 16 tiles and a height of 64, id 10 is column 2, row 1, and its
        // rectangle starts at x = 32, y = 64 − 2 × 16 = 32.
        int column = set->columns > 0 ? id % set->columns : 0, row = set->columns > 0 ? id / set->columns : 0;
        // The sheet's rows run down from its top; the tile's rectangle is measured from its lower-left
        // corner.
        tile.rect = {float(column * set->tileWidth), float(imageHeight - (row + 1) * set->tileHeight),
                     float(set->tileWidth), float(set->tileHeight)};
    }

    if (auto tiles = j.find("tiles"); tiles != j.end()) {
        if (!tiles->is_array()) return fail("tiles: expected a list");
        for (const auto& t : *tiles) {
            auto id = t.find("id");
            if (id == t.end() || !id->is_number_integer())
                return fail("tiles: every entry needs a whole-number id");
            int local = json_numbers::ToInt(*id).value_or(-1);
            if (local < 0 || local >= tileCount)
                return fail("tiles: id " + id->dump() + " is outside the sheet's " +
                            std::to_string(tileCount) + " tiles");
            Tile& tile = set->tiles[size_t(local)];
            if (const auto* name = tiled::FindProperty(t, "name"); name && name->is_string())
                tile.name = name->get<std::string>();
            if (const auto* kind = tiled::FindProperty(t, "kind")) {
                // A kind that is not a string matches no name and fails the load, and so does
                // "none": a tile without a role leaves the property out.
                std::string k = kind->is_string() ? kind->get<std::string>() : std::string();
                bool known = false;
                for (const auto& e : EnumNames(static_cast<TileKind*>(nullptr)))
                    if (k == e.name && e.value != TileKind::none) {
                        // The enum serves KindOf; the text in tile.kind is what TilemapCollider2D
                        // compares with solidKinds. Both must be set together.
                        set->kinds[size_t(local)] = e.value;
                        tile.kind = k;
                        known = true;
                    }
                if (!known) return fail("tile " + std::to_string(local) + ": unknown kind \"" + k + "\"");
            }
            // Comes after the name, which ReadAnimation quotes in its error message.
            if (auto animation = t.find("animation"); animation != t.end())
                ReadAnimation(*animation, *set, tile, file.path);
        }
    }
    return set;
}

}  // namespace mh
