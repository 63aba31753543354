/*
 * Turns a Tiled JSON map into a room template and answers later queries about its tiles and music.
 * ReadAssetFile parses the text and passes it to a MapReader, which fills the template in a fixed
 * order: size, tilesets, layers with their objects, then map properties. Layers need both the
 * size, to turn rows upside down, and the sorted tilesets, to check gids. Findings gather in one
 * shared list so that a single load reports many of them, and one entry is enough to fail the
 * load. Afterwards gids are resolved through the same sorted tilesets.
 */
#include "dungeon/RoomTemplateSO.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "audio/MusicTrackSO.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "enemies/EnemyDetailsSO.h"
#include "platform/runtime/JsonFieldReader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/tiles/TiledJson.h"

namespace mh {

using nlohmann::json;

// Also used while a map is being read, to spot a second layer with the same tag and a tag that no
// layer carries.
const RoomTileLayer* RoomTemplateSO::GetTileLayer(std::string_view tag) const {
    for (const RoomTileLayer& layer : tileLayers)
        if (layer.tag == tag) return &layer;
    return nullptr;
}

namespace {
// The tileset holding a gid and the tile's local id in it; null for an empty cell or an unknown gid.
const TiledTileset* Locate(const std::vector<RoomTemplateSO::TilesetReference>& tilesets, uint32_t gid,
                           int& local) {
    // The top bits of a Tiled gid hold flip flags, so the bare id is taken before it is compared
    // with any firstGid. Id 0 is Tiled's empty cell.
    uint32_t id = tilegid::TileId(gid);
    if (id == 0) return nullptr;
    // Sorted by firstGid: the last one starting at or below the id holds it.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it)
        if (it->firstGid <= id) {
            // With tilesets starting at 1 and 101, id 105 lands in the second with local id 4, and
            // id 100 in the first with local id 99.
            local = int(id - it->firstGid);
            return it->tileset;
        }
    // Reached when the id lies below the lowest firstGid or the room has no tilesets.
    return nullptr;
}
}  // namespace

// Null for an empty cell or a gid below the first tileset; otherwise the answer is the tileset's
// own for the local id.
const Tile* RoomTemplateSO::GetTile(uint32_t gid) const {
    int local = 0;
    const TiledTileset* set = Locate(tilesets, gid, local);
    return set ? set->TileAt(local) : nullptr;
}

// Flip flags have no bearing on the kind, since Locate works on the bare id.
TileKind RoomTemplateSO::GetTileKind(uint32_t gid) const {
    int local = 0;
    const TiledTileset* set = Locate(tilesets, gid, local);
    return set ? set->KindOf(local) : TileKind::none;
}

// A track named by the room itself wins over a role. A role needs a level to resolve it, so a room
// with just a role gets null when no level is given.
const MusicTrackSO* RoomTemplateSO::GetAmbientMusic(const DungeonLevelSO* dungeonLevel) const {
    if (ambientMusic || ambientMusicRole.empty()) return ambientMusic;
    return dungeonLevel ? dungeonLevel->GetMusicTrack(ambientMusicRole) : nullptr;
}

// Same order as GetAmbientMusic: own track, then the role through the level, then null.
const MusicTrackSO* RoomTemplateSO::GetBattleMusic(const DungeonLevelSO* dungeonLevel) const {
    if (battleMusic || battleMusicRole.empty()) return battleMusic;
    return dungeonLevel ? dungeonLevel->GetMusicTrack(battleMusicRole) : nullptr;
}

// Reads the flag bits that Locate strips off, so a cell's full gid must be passed here, not its
// bare tile id.
Matrix4x4 RoomTemplateSO::GetTransformMatrix(uint32_t gid) {
    return Matrix4x4::FromFlips(gid & tilegid::flipHorizontal, gid & tilegid::flipVertical,
                                gid & tilegid::flipDiagonal);
}

namespace {

// Edge of a cell in pixels. The map's tile size is held to it, and object positions are divided by
// it to find their cells.
constexpr int kTilePixels = 16;
// How far off the map an object may sit and still be read (validate then reports it outside the room).
constexpr double kMaxObjectPixels = 16.0 * 4 * kMaxRoomCells;

// Reads one map into a template, collecting every finding as "<file>: <what>".
class MapReader {
public:
    // Keeps references to both arguments, so they must outlive the reader.
    MapReader(const AssetFile& file, RoomTemplateSO& room) : file_(file), room_(room) {}

    // Returns true when nothing was recorded as an error. A wrong orientation or tile size is
    // noted and reading goes on, while a map that is no object or has an unusable size ends it at
    // once, since the steps after depend on both. After false the template may be partly filled.
    bool Read(const json& map) {
        if (!map.is_object()) return Fail("expected a Tiled map object");
        if (StringOr(map, "orientation", "") != "orthogonal") Error("orientation must be \"orthogonal\"");
        if (map.contains("renderorder") && StringOr(map, "renderorder", "") != "right-down")
            Error("renderorder must be \"right-down\"");
        // An absent key means a finite map. The type is tested first because get<bool> throws on
        // anything but a boolean.
        if (auto infinite = map.find("infinite"); infinite != map.end() && !infinite->is_boolean())
            Error("infinite must be true or false");
        else if (infinite != map.end() && infinite->get<bool>())
            Error("infinite maps are not supported");
        // A missing or fractional size comes back as INT32_MIN, which is not 16, so it is reported
        // here too.
        if (Integer(map, "tilewidth") != kTilePixels || Integer(map, "tileheight") != kTilePixels)
            Error("tilewidth and tileheight must be 16");
        // Missing sizes arrive as INT32_MIN and are caught by the test for values of 0 or less.
        // The upper limit keeps the cell count, and so the memory for each layer, bounded.
        room_.width = Integer(map, "width");
        room_.height = Integer(map, "height");
        if (room_.width <= 0 || room_.height <= 0 || room_.width > kMaxRoomCells ||
            room_.height > kMaxRoomCells)
            return Fail("width and height must be whole numbers from 1 to " + std::to_string(kMaxRoomCells));
        room_.lowerBounds = {0, 0};
        // Bounds are inclusive: a map 20 wide and 12 high spans (0, 0) to (19, 11).
        room_.upperBounds = {room_.width - 1, room_.height - 1};

        // Must come before the layers, whose gids are checked against these tilesets.
        ReadTilesets(map);
        ReadLayers(map);
        ReadProperties(map);
        for (const std::string& e : errors_)
            Log::Error(e);
        return errors_.empty();
    }

private:
    // Records without stopping; the caller decides whether to skip the item or carry on.
    void Error(const std::string& what) { errors_.push_back(file_.path + ": " + what); }
    // Logs the whole list itself, because returning from here bypasses the logging at the end of
    // Read.
    bool Fail(const std::string& what) {
        Error(what);
        for (const std::string& e : errors_)
            Log::Error(e);
        return false;
    }

    // A value of another type counts as absent and yields the fallback.
    static std::string StringOr(const json& o, const char* key, const char* fallback) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    }
    // A whole number, or INT32_MIN when absent, not whole or past 10^9 either way.
    static int Integer(const json& o, const char* key) {
        auto it = o.find(key);
        if (it == o.end()) return INT32_MIN;
        std::optional<int> v = json_numbers::ToInt(*it);
        return v && std::abs(*v) < 1000000000 ? *v : INT32_MIN;
    }

    // A bad entry is reported and skipped, so the remaining ones are still checked.
    void ReadTilesets(const json& map) {
        auto sets = map.find("tilesets");
        if (sets == map.end() || !sets->is_array() || sets->empty()) {
            Error("the map references no tileset");
            return;
        }
        for (const auto& s : *sets) {
            // An entry that is no object gets INT32_MIN and is therefore reported by the firstgid
            // test.
            int firstGid = s.is_object() ? Integer(s, "firstgid") : INT32_MIN;
            std::string source = s.is_object() ? StringOr(s, "source", "") : "";
            if (firstGid < 1) {
                Error("tilesets: firstgid must be a whole number from 1");
                continue;
            }
            if (source.empty()) {
                Error(
                    "tilesets: tilesets must be separate .tsj files (an embedded tileset has no \"source\")");
                continue;
            }
            // The source is relative to the map's own file. An empty result is treated like a
            // missing tileset, without trying to load it.
            std::string path = tiled::ResolveRelative(file_.path, source);
            const TiledTileset* set = path.empty() ? nullptr : Assets::Load<TiledTileset>(path);
            if (!set) {
                Error("tileset " + source + " is missing or damaged");
                continue;
            }
            room_.tilesets.push_back({uint32_t(firstGid), set});
        }
        // Locate and KnownGid search from the back and rely on ascending firstGid, so the order in
        // the file does not matter.
        std::sort(room_.tilesets.begin(), room_.tilesets.end(),
                  [](const auto& a, const auto& b) { return a.firstGid < b.firstGid; });
    }

    // Stricter than Locate: the tileset found must also have a tile at that offset. With one
    // tileset of 50 tiles starting at 1, id 50 passes (49 < 50) and id 51 does not.
    bool KnownGid(uint32_t gid) const {
        uint32_t id = tilegid::TileId(gid);
        if (id == 0) return true;
        // The first hit from the back decides. With tilesets at 1 (50 tiles) and 101, id 70
        // belongs to the first, whose offset 69 is too large, so it is refused.
        for (auto it = room_.tilesets.rbegin(); it != room_.tilesets.rend(); ++it)
            if (it->firstGid <= id) return id - it->firstGid < uint32_t(it->tileset->tileCount());
        return false;
    }

    // Layers may come in any order; what is missing is judged after the loop.
    void ReadLayers(const json& map) {
        auto layers = map.find("layers");
        if (layers == map.end() || !layers->is_array()) {
            Error("the map has no layers");
            return;
        }
        bool sawObjects = false;
        for (const auto& layer : *layers) {
            if (!layer.is_object()) continue;
            std::string type = StringOr(layer, "type", "");
            std::string name = StringOr(layer, "name", "");
            if (type == "tilelayer") {
                ReadTileLayer(layer, name);
            } else if (type == "objectgroup" && name == "objects") {
                // The extra layer is still read, so mistakes in its objects show up in the same
                // run.
                if (sawObjects) Error("more than one object layer is named \"objects\"");
                sawObjects = true;
                ReadObjects(layer);
            } else if (type == "objectgroup") {
                Error("object layer \"" + name + "\": only the one object layer named \"objects\" is read");
            } else {
                Error("layer \"" + name + "\": layers of type \"" + type + "\" are not supported");
            }
        }
        // A layer refused for bad data was not added, so its tag is reported here as well, after
        // the actual reason.
        for (const char* tag : kRoomTileLayerTags)
            if (!room_.GetTileLayer(tag)) Error(std::string("no tile layer is tagged \"") + tag + "\"");
        if (!sawObjects) Error("no object layer is named \"objects\"");
    }

    // Stops at the first finding. The layer joins the template in the last step, so a refused one
    // leaves nothing behind.
    void ReadTileLayer(const json& layer, const std::string& name) {
        std::string where = "layer \"" + name + "\"";
        // The tag decides the layer's role; its name is used for messages and stored alongside.
        const json* tag = tiled::FindProperty(layer, "tag");
        if (!tag || !tag->is_string()) {
            Error(where + " has no \"tag\" property naming its role");
            return;
        }
        RoomTileLayer out;
        out.name = name;
        out.tag = tag->get<std::string>();
        if (std::find(std::begin(kRoomTileLayerTags), std::end(kRoomTileLayerTags), out.tag) ==
            std::end(kRoomTileLayerTags)) {
            Error(where + ": unknown tag \"" + out.tag + "\"");
            return;
        }
        if (room_.GetTileLayer(out.tag)) {
            Error(where + ": a second layer tagged \"" + out.tag + "\"");
            return;
        }
        // An absent encoding counts as csv, the form in which Tiled writes a plain array.
        if (StringOr(layer, "encoding", "csv") != "csv") {
            Error(where + ": tile data must be a plain list of gids (no encoding)");
            return;
        }
        if (!StringOr(layer, "compression", "").empty()) {
            Error(where + ": tile data must not be compressed");
            return;
        }
        if (Integer(layer, "width") != room_.width || Integer(layer, "height") != room_.height) {
            Error(where + ": its size differs from the map's " + std::to_string(room_.width) + "x" +
                  std::to_string(room_.height));
            return;
        }
        auto data = layer.find("data");
        // This count must match the data exactly, because the loop below indexes the list without
        // further bounds checks.
        size_t count = size_t(room_.width) * size_t(room_.height);
        if (data == layer.end() || !data->is_array() || data->size() != count) {
            Error(where + ": data must list " + std::to_string(count) + " gids");
            return;
        }
        out.width = room_.width;
        out.height = room_.height;
        out.cells.assign(count, 0);
        for (size_t i = 0; i < count; ++i) {
            const json& g = (*data)[i];
            // The file runs row by row from the top. In a map 20 wide and 12 high, entry 45 is
            // column 5 of row 2 and is stored in template row 9, at index 9 × 20 + 5 = 185.
            int column = int(i % size_t(room_.width)), row = int(i / size_t(room_.width));
            // Accepts whole numbers from 0 up, whether the JSON library holds them as signed or
            // unsigned. The test precedes get, which would convert a negative or fractional number
            // without complaint.
            if (!g.is_number_unsigned() && !(g.is_number_integer() && g.get<long long>() >= 0)) {
                Error(where + ": row " + std::to_string(row) + ", column " + std::to_string(column) +
                      ": expected a gid");
                return;
            }
            unsigned long long v = g.get<unsigned long long>();
            // The range test stands first, since the cast to 32 bits would cut a larger number
            // down to some other gid. Flags occupy the top bits, so values up to the 32-bit limit
            // can be valid.
            if (v > 0xFFFFFFFFull || !KnownGid(uint32_t(v))) {
                // The message gives the id without flip flags, and the row as Tiled counts it,
                // from 0 at the top.
                Error(where + ": row " + std::to_string(row) + ", column " + std::to_string(column) +
                      ": gid " + std::to_string(tilegid::TileId(uint32_t(v))) +
                      " is in no tileset of the map");
                return;
            }
            // Tiled's row r is template row height − 1 − r.
            out.cells[size_t(room_.height - 1 - row) * size_t(room_.width) + size_t(column)] = uint32_t(v);
        }
        room_.tileLayers.push_back(std::move(out));
    }

    // The template cell under an object's centre. False for an object without a position, or one so far
    // off the map that its cell would not be a number (validate reports objects outside the room).
    bool CellOf(const json& o, Vector2Int& cell) {
        bool ok = true;
        // An absent width or height counts as 0, which makes a point object its own centre. A
        // number that fits no float or exceeds the limit clears ok, and later good numbers do not
        // set it again.
        auto num = [&](const char* k) {
            auto it = o.find(k);
            if (it == o.end() || !it->is_number()) return 0.0;
            std::optional<float> v = json_numbers::ToFloat(*it);
            ok = ok && v && std::fabs(*v) <= kMaxObjectPixels;
            return v ? double(*v) : 0.0;
        };
        if (!o.contains("x") || !o.contains("y")) return false;
        double cx = num("x") + num("width") / 2, cy = num("y") + num("height") / 2;
        // Leaves before the casts below; the limit on each number keeps the floored results well
        // within int.
        if (!ok) return false;
        // Pixel y grows downward, cell y upward: with height 12, a centre at (40, 24) gives column
        // 2 and row 12 − 1 − 1 = 10. Flooring puts a centre just left of the map in column −1,
        // where truncation would say 0.
        cell = {int(std::floor(cx / kTilePixels)), room_.height - 1 - int(std::floor(cy / kTilePixels))};
        return true;
    }

    // A layer without an object list counts as empty. The cell is worked out before the class is
    // looked at, so an object with no usable position is reported whatever its class.
    void ReadObjects(const json& layer) {
        auto objects = layer.find("objects");
        if (objects == layer.end()) return;
        if (!objects->is_array()) {
            Error("objects: expected a list of objects");
            return;
        }
        for (const auto& o : *objects) {
            if (!o.is_object()) continue;
            std::string cls = tiled::ClassOf(o);
            auto id = o.find("id");
            // Labels the object in messages; an id that is absent or not a whole number shows as a
            // question mark.
            std::string where = "object " +
                                (id != o.end() && id->is_number_integer() ? id->dump() : std::string("?")) +
                                " (" + cls + ")";
            Vector2Int cell;
            if (!CellOf(o, cell)) {
                Error(where + ": no position, or one more than " + std::to_string(int(kMaxObjectPixels)) +
                      " pixels off the map");
                continue;
            }
            if (cls == "spawn") {
                // Cells keep the file's order, and repeated cells are kept as well.
                room_.spawnPositionArray.push_back(cell);
            } else if (cls == "doorway") {
                ReadDoorway(o, cell, where);
            } else if (cls == "prop") {
                ReadProp(o, cell, where);
            } else {
                Error(where + ": objects must be of class \"prop\", \"doorway\" or \"spawn\"");
            }
        }
    }

    // Makes all its checks rather than stopping at the first, and adds the doorway even if some
    // failed; the recorded errors then fail the whole load.
    void ReadDoorway(const json& o, Vector2Int cell, const std::string& where) {
        Doorway d;
        d.position = cell;
        const json* orientation = tiled::FindProperty(o, "orientation");
        std::string text = orientation && orientation->is_string() ? orientation->get<std::string>() : "";
        bool known = false;
        // The null pointer just selects the EnumNames overload for Orientation; it is not
        // dereferenced.
        for (const auto& e : EnumNames(static_cast<Orientation*>(nullptr)))
            if (text == e.name) {
                d.orientation = e.value;
                known = true;
            }
        // A missing or non-text orientation became empty text, matches no name and so ends up
        // here.
        if (!known) Error(where + ": orientation must be north, east, south or west, not \"" + text + "\"");
        // The prefab is optional: an absent or empty property is no error, but a path that is
        // given must load.
        if (const json* door = tiled::FindProperty(o, "doorPrefab");
            door && door->is_string() && !door->get<std::string>().empty()) {
            d.doorPrefab = Assets::Load<Prefab>(door->get<std::string>());
            if (!d.doorPrefab)
                Error(where + ": doorPrefab " + door->get<std::string>() + " is missing or damaged");
        }
        // The copy rectangle may reach past the map (validate says so, and the copy leaves those cells
        // alone), but no further than a room can be wide: a doorway copies at most that many cells.
        auto intProperty = [&](const char* name, int& out, int low) {
            const json* p = tiled::FindProperty(o, name);
            // A missing property, a wrong type and a value out of range share one message, and out
            // keeps its previous value.
            std::optional<int> v = p ? json_numbers::ToInt(*p) : std::nullopt;
            if (v && *v >= low && *v <= kMaxRoomCells) {
                out = *v;
            } else {
                Error(where + ": needs a whole-number property \"" + name + "\" from " + std::to_string(low) +
                      " to " + std::to_string(kMaxRoomCells));
            }
        };
        // Start positions may be negative, as the rectangle can begin off the map; the two sizes
        // below start at 0.
        intProperty("copyX", d.doorwayStartCopyPosition.x, -kMaxRoomCells);
        intProperty("copyY", d.doorwayStartCopyPosition.y, -kMaxRoomCells);
        intProperty("copyWidth", d.doorwayCopyTileWidth, 0);
        intProperty("copyHeight", d.doorwayCopyTileHeight, 0);
        room_.doorwayList.push_back(d);
    }

    // The path is kept as text; no load is tried here.
    void ReadProp(const json& o, Vector2Int cell, const std::string& where) {
        const json* path = tiled::FindProperty(o, "template");
        if (!path || !path->is_string() || path->get<std::string>().empty()) {
            Error(where + ": needs a property \"template\" naming the prop's template");
            return;
        }
        room_.propList.push_back({cell, path->get<std::string>()});
    }

    // An empty path is an error for a required property and otherwise leaves out untouched. A path
    // that is given must load, required or not.
    template <class T>
    void LoadProperty(const std::string& name, const std::string& path, const T*& out, bool required) {
        if (path.empty()) {
            if (required) Error("map property \"" + name + "\" must name an asset");
            return;
        }
        out = Assets::Load<T>(path);
        if (!out) Error("map property \"" + name + "\": " + path + " is missing or damaged");
    }

    // A music property: a role word (letters and digits) that each level resolves, or a track's path.
    void ReadMusic(const std::string& name, const std::string& value, const MusicTrackSO*& track,
                   std::string& role) {
        // Paths contain a slash or a dot, which are not alphanumeric, so "boss2" is a role and
        // "audio/boss.json" a path. The unsigned char parameter matters because isalnum is
        // undefined for negative values.
        bool isRole = !value.empty() && std::all_of(value.begin(), value.end(),
                                                    [](unsigned char c) { return std::isalnum(c) != 0; });
        if (isRole) {
            role = value;
        } else {
            // An empty value also comes here and, not being required, leaves both track and role
            // unset.
            LoadProperty(name, value, track, false);
        }
    }

    // A map property holding a JSON list of records, read with the records' own fields.
    template <class Record>
    void ReadRecordList(const std::string& name, const std::string& text, std::vector<Record>& out) {
        if (text.empty()) return;
        // The last argument turns off exceptions; malformed text yields a discarded value, tested
        // next.
        json list = json::parse(text, nullptr, false);
        if (list.is_discarded() || !list.is_array()) {
            Error("map property \"" + name + "\" must hold a JSON list");
            return;
        }
        // The field reader looks values up by key, so the bare list is put under one.
        json wrapper = {{"list", std::move(list)}};
        JsonFieldReader reader(file_.path + " property " + name, wrapper);
        reader("list", out);
        reader.CheckUnknownFields();
        // Copied directly instead of through Error, as the reader was already given the file path.
        for (const std::string& e : reader.Errors())
            errors_.push_back(e);
    }

    // Works in two passes: the first checks the names and types of what is present, the second
    // fetches each known property by name.
    void ReadProperties(const json& map) {
        static const char* const kKnown[] = {
            "guid",         "roomNodeType", "prefab",         "previousPrefab",
            "ambientMusic", "battleMusic",  "enemiesByLevel", "roomEnemySpawnParameters"};
        if (auto props = map.find("properties"); props != map.end() && props->is_array())
            for (const auto& p : *props) {
                std::string name = p.is_object() ? StringOr(p, "name", "") : "";
                // Without this test a misspelt optional property would be ignored silently, since
                // the second pass asks for known names alone.
                if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown))
                    Error("unknown map property \"" + name + "\"");
                else if (!p.contains("value") || !p["value"].is_string())
                    Error("map property \"" + name + "\" must be a string");
            }
        // Absent and non-text values both become empty text, which the readers below treat as not
        // given.
        auto text = [&](const char* name) {
            const json* v = tiled::FindProperty(map, name);
            return v && v->is_string() ? v->get<std::string>() : std::string();
        };
        // The guid names no asset, so the required check in LoadProperty does not cover it.
        if (!tiled::FindProperty(map, "guid")) Error("map property \"guid\" is missing");
        room_.guid = text("guid");
        LoadProperty("roomNodeType", text("roomNodeType"), room_.roomNodeType, true);
        LoadProperty("prefab", text("prefab"), room_.prefab, true);
        LoadProperty("previousPrefab", text("previousPrefab"), room_.previousPrefab, false);
        // Before the tables below, which name levels: a level loading from here checks the roles.
        ReadMusic("ambientMusic", text("ambientMusic"), room_.ambientMusic, room_.ambientMusicRole);
        ReadMusic("battleMusic", text("battleMusic"), room_.battleMusic, room_.battleMusicRole);
        ReadRecordList("enemiesByLevel", text("enemiesByLevel"), room_.enemiesByLevelList);
        ReadRecordList("roomEnemySpawnParameters", text("roomEnemySpawnParameters"),
                       room_.roomEnemySpawnParametersList);
    }

    const AssetFile& file_;
    RoomTemplateSO& room_;
    std::vector<std::string> errors_;
};

}  // namespace

// Expects a fresh template: the reader appends to its lists without clearing them, so layers left
// from an earlier read would be reported as duplicates.
bool RoomTemplateSO::ReadAssetFile(const AssetFile& file) {
    json map;
    if (!ParseJsonFile(file, map)) return false;
    return MapReader(file, *this).Read(map);
}

}  // namespace mh
