/*
 * Turns a parsed room drawing into the JSON text of a Tiled map. WriteRoomMap lifts the props out
 * of the drawing and hands the rest to Generator, whose Run checks the shape, finds the doorway
 * gaps, fills six tile layers cell by cell and writes them out together with an object layer. Tile
 * names become ids through TileNames, which has to be read from the tileset beforehand. Findings
 * go into the caller's errors list, and if the checks or the tiling add one, the result is an
 * empty string.
 */
#include "tools/roomgen/RoomMapWriter.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace mh::roomgen {

using nlohmann::json;

// Fills ids from the tiles' string property called "name". Tiles without an id or properties are
// skipped, and if two share a name, the later one wins. Existing entries are kept, so reading a
// second tileset adds to the first.
bool TileNames::Read(std::string_view tsjText, const std::string& source, std::vector<std::string>& errors) {
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // line turns into a finding.
    json j = json::parse(tsjText, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("tiles")) {
        errors.push_back(source + ": not a Tiled tileset");
        return false;
    }
    for (const auto& t : j["tiles"]) {
        if (!t.contains("id") || !t.contains("properties")) continue;
        for (const auto& p : t["properties"])
            if (p.value("name", "") == "name" && p.contains("value") && p["value"].is_string())
                ids[p["value"].get<std::string>()] = t["id"].get<int>();
    }
    return true;
}

namespace {

// The values index kWallNames, kGapChar and RoomLayout::doorPrefab, and Objects sorts doorways by
// them, so the order here must match those arrays.
enum Wall { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };
const char* const kWallNames[] = {"north", "east", "south", "west"};
const char kGapChar[] = {'N', 'E', 'S', 'W'};

// Bare wall and wall with dressing. Case matters: 'C' hangs chains on a wall, while 'c' is a floor
// cell with candles.
bool IsWallChar(char c) {
    return c == '#' || c == 'T' || c == 'B' || c == 'G' || c == 'C';
}
bool IsGapChar(char c) {
    return c == 'N' || c == 'E' || c == 'S' || c == 'W';
}
// A character added here also belongs in the reserved list of ParseRoomLayout, and TileFloor has
// to know how to draw it.
bool IsFloorChar(char c) {
    static const std::string floor = ".@=!~Ogrbkpmxc";
    return floor.find(c) != std::string::npos;
}

// A small deterministic hash, so a layout always gives the same floor variety.
uint32_t Hash(int x, int y, uint32_t salt) {
    // Unsigned arithmetic wraps on overflow, so the result is well defined and the same on every
    // platform. Changing a constant redraws the floor variety of existing rooms.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A doorway opening, kDoorwayGap cells long from first on. One of another length is stored too,
// but it adds an error that stops Run before tiling.
struct Gap {
    Wall wall;
    int first;  // first column (north, south) or first row from the top (east, west)
};

struct PlacedProp {
    int column = 0, row = 0;
    std::string templatePath;
};

// Builds the map of one layout. It is meant for a single Run, since gaps_ and nextObjectId_ are
// not reset. The layout, tile names and error list are held by reference and must outlive it.
class Generator {
public:
    Generator(const RoomLayout& layout, const TileNames& tiles, std::vector<std::string>& errors,
              std::vector<PlacedProp> props)
        : l_(layout),
          tiles_(tiles),
          errors_(errors),
          w_(layout.width()),
          h_(layout.height()),
          props_(std::move(props)) {
        // The guid seeds the floor variety, so two rooms with the same drawing but different guids
        // usually look different. The cast to uint8_t gives the same salt whether char is signed
        // or not.
        for (char c : layout.guid)
            salt_ = salt_ * 31u + uint8_t(c);
    }

    // Both checks run before the first stop, so a layout gets its shape and gap findings together.
    // Tiling relies on a valid shape and valid gaps, and writing relies on complete layers. The
    // error count taken at the start keeps findings from earlier layouts from stopping this one.
    std::string Run(const std::string& tilesetSource) {
        size_t before = errors_.size();
        if (w_ < 8 || h_ < 8) {
            Error(0, 0, "a room must be at least 8 × 8 cells");
            return {};
        }
        CheckShape();
        FindGaps();
        if (errors_.size() != before) return {};
        // 0 is Tiled's value for an empty cell, so whatever the tiling does not set stays empty.
        for (auto* layer : {&ground_, &deco1_, &deco2_, &front_, &collision_, &minimap_})
            layer->assign(size_t(w_ * h_), 0);
        for (int r = 0; r < h_; ++r)
            for (int c = 0; c < w_; ++c)
                TileCell(c, r);
        // Tiling itself can add findings: a tile name missing from the tileset, or dressing on a
        // door jamb.
        if (errors_.size() != before) return {};
        return Write(tilesetSource);
    }

private:
    // Cells outside the room count as wall, so looking at neighbours needs no range checks at the
    // border. Inside, a row is indexed up to the width of the first row, so all rows must be
    // equally wide.
    char At(int c, int r) const {
        return c < 0 || r < 0 || c >= w_ || r >= h_ ? '#' : l_.rows[size_t(r)][size_t(c)];
    }
    void Error(int c, int r, const std::string& what) {
        errors_.push_back(l_.source + ":" + std::to_string(l_.mapFirstLine + r) + ": column " +
                          std::to_string(c + 1) + ": " + what);
    }
    // Gives -1 for a missing name and reports it at each use, so one name absent from the tileset
    // can produce a finding for many cells.
    int Id(const char* name) {
        auto it = tiles_.ids.find(name);
        if (it == tiles_.ids.end()) {
            errors_.push_back(l_.source + ": the tileset has no tile named " + std::string(name));
            return -1;
        }
        return it->second;
    }
    // Overwrites what the cell held in that layer; callers that must keep an earlier tile ask
    // Empty first. The added 1 also keeps tile id 0 apart from 0, the empty cell.
    void Put(std::vector<uint32_t>& layer, int c, int r, const char* name) {
        int id = Id(name);
        if (id >= 0) layer[size_t(r * w_ + c)] = uint32_t(id + 1);  // gid = local id + firstgid 1
    }
    bool Empty(const std::vector<uint32_t>& layer, int c, int r) const {
        return layer[size_t(r * w_ + c)] == 0;
    }

    // The walls are the border: three rows on the north (its top and two face rows), one on the others.
    void CheckShape() {
        // The tests build on each other. After unknown characters, floor in the border and
        // non-floor inside are ruled out, what remains is a gap or wall character in the border,
        // and the last two branches check that it stands in the right part of it.
        for (int r = 0; r < h_; ++r)
            for (int c = 0; c < w_; ++c) {
                char ch = At(c, r);
                bool north = r <= 2, south = r == h_ - 1, west = c == 0, east = c == w_ - 1;
                bool border = north || south || west || east;
                if (!IsWallChar(ch) && !IsGapChar(ch) && !IsFloorChar(ch)) {
                    Error(c, r, std::string("unknown cell '") + ch + "'");
                } else if (border && IsFloorChar(ch)) {
                    Error(c, r, "the border of the room must be wall or a doorway gap");
                } else if (!border && !IsFloorChar(ch)) {
                    Error(c, r, "inside the walls only floor cells are allowed");
                } else if (IsGapChar(ch)) {
                    // Corners belong to no gap: 'N' and 'S' may not stand in the first or last
                    // column, and 'W' and 'E' stay out of the three north rows and the south row.
                    bool placed =
                        (ch == 'N' && north && !west && !east) || (ch == 'S' && south && !west && !east) ||
                        (ch == 'W' && west && !north && !south) || (ch == 'E' && east && !north && !south);
                    if (!placed) Error(c, r, std::string("gap '") + ch + "' is not in its wall");
                } else if (ch != '#' && IsWallChar(ch)) {
                    // Dressing hangs on the two face rows, 1 and 2, between the corner columns.
                    // Row 0 is the top of the wall.
                    if (!(r == 1 || r == 2) || west || east)
                        Error(c, r, "wall dressing belongs on the north wall face");
                }
            }
    }

    void FindGaps() {
        // Walks one wall line and records each unbroken run of its gap character. cellAt turns the
        // position along the wall into a cell, so the same code serves columns and rows. Two gaps
        // without wall between them form a single run and are reported for their length.
        auto runs = [&](auto cellAt, int length, char gap, Wall wall) {
            for (int i = 0; i < length;) {
                if (cellAt(i) != gap) {
                    ++i;
                    continue;
                }
                int first = i;
                while (i < length && cellAt(i) == gap)
                    ++i;
                // The position is a column for north and south and a row for east and west, so the
                // missing coordinate is filled in with the edge the wall lies on.
                if (i - first != kDoorwayGap)
                    Error(wall == kNorth || wall == kSouth ? first : (wall == kWest ? 0 : w_ - 1),
                          wall == kNorth ? 0 : (wall == kSouth ? h_ - 1 : first),
                          "a doorway gap is " + std::to_string(kDoorwayGap) + " cells across");
                gaps_.push_back({wall, first});
            }
        };
        runs([&](int c) { return At(c, 0); }, w_, 'N', kNorth);
        runs([&](int c) { return At(c, h_ - 1); }, w_, 'S', kSouth);
        runs([&](int r) { return At(0, r); }, h_, 'W', kWest);
        runs([&](int r) { return At(w_ - 1, r); }, h_, 'E', kEast);
        for (const Gap& g : gaps_) {
            if (g.wall == kNorth) {
                // The search above looked at row 0; here the two face rows below must be open over
                // the same columns.
                for (int c = g.first; c < g.first + kDoorwayGap; ++c)
                    if (At(c, 1) != 'N' || At(c, 2) != 'N')
                        Error(c, 1, "a north gap runs through all three wall rows");
            }
            if (g.wall == kNorth || g.wall == kSouth) {
                // The copy that walls the gap up starts on a plain wall column left of the left jamb.
                int r = g.wall == kNorth ? 0 : h_ - 1, plain = g.first - 2;
                // For a gap starting at column 5, the left jamb is column 4 and the plain column
                // is 3. The limits keep the plain column and the right jamb off the corners. If
                // the cell left of the plain column belongs to another gap, the plain column is
                // that gap's jamb and cannot serve as plain wall.
                if (plain < 1 || g.first + kDoorwayGap > w_ - 2)
                    Error(g.first, r,
                          "a gap needs a jamb and a plain wall column left of it, and a jamb right of it");
                else if (At(plain, r) != '#' || At(plain - 1, r) == kGapChar[g.wall])
                    Error(g.first, r, "the plain wall column left of this gap is another gap's jamb");
                else if (g.wall == kNorth && (At(plain, 1) != '#' || At(plain, 2) != '#'))
                    Error(plain, 1,
                          "keep the wall face left of a north gap's jamb bare: it is copied over the gap");
            } else {
                // For a side gap starting at row 8, the frame is row 7 and the plain cell row 6. A
                // gap cell in row 6 or row 5 would mean that the plain cell is missing or is the
                // frame below another gap.
                int c = g.wall == kWest ? 0 : w_ - 1;
                // Above the gap: its frame, then a plain wall cell below the north wall's top.
                if (g.first < 3 || g.first + kDoorwayGap > h_ - 2)
                    Error(c, g.first,
                          "a side gap needs a frame and a plain wall cell above it and a frame below it");
                else if (At(c, g.first - 3) == kGapChar[g.wall] || At(c, g.first - 2) == kGapChar[g.wall])
                    Error(c, g.first, "the plain wall cell above this gap is another gap's frame");
            }
        }
    }

    const Gap* GapAt(int c, int r) const {
        for (const Gap& g : gaps_) {
            bool in = g.wall == kNorth   ? (r <= 2 && c >= g.first && c < g.first + kDoorwayGap)
                      : g.wall == kSouth ? (r == h_ - 1 && c >= g.first && c < g.first + kDoorwayGap)
                      : g.wall == kWest  ? (c == 0 && r >= g.first && r < g.first + kDoorwayGap)
                                         : (c == w_ - 1 && r >= g.first && r < g.first + kDoorwayGap);
            if (in) return &g;
        }
        return nullptr;
    }

    void TileCell(int c, int r) {
        char ch = At(c, r);
        // Gap cells get a threshold and a minimap door but no collision tile, unlike the wall
        // cells below.
        if (IsGapChar(ch)) {
            Put(ground_, c, r, ch == 'N' || ch == 'S' ? "floor_threshold_ns" : "floor_threshold_ew");
            Put(minimap_, c, r, "minimap_door");
        } else if (IsWallChar(ch)) {
            TileWall(c, r, ch);
            Put(collision_, c, r, "collision");
            Put(minimap_, c, r, "minimap_wall");
        } else {
            TileFloor(c, r, ch);
        }
    }

    void TileWall(int c, int r, char ch) {
        // Tells whether this cell is a jamb: gapRight marks the one left of a north or south gap,
        // gapLeft the one right of it. FindGaps demands a plain column between two gaps, so they
        // are not both true.
        bool gapRight = At(c + 1, r) == 'N' || At(c + 1, r) == 'S';
        bool gapLeft = At(c - 1, r) == 'N' || At(c - 1, r) == 'S';
        // The corner tests come first, and a gap keeps clear of the corners, so a corner piece is
        // never needed as a jamb as well.
        if (r == 0) {
            Put(ground_, c, r,
                c == 0        ? "wall_top_nw"
                : c == w_ - 1 ? "wall_top_ne"
                : gapRight    ? "wall_inner_br"
                : gapLeft     ? "wall_inner_bl"
                              : "wall_top_n");
        } else if (r == h_ - 1) {
            // The south wall is drawn in front of the player, over floor.
            Put(ground_, c, r, "floor_a");
            Put(front_, c, r,
                c == 0        ? "wall_top_sw"
                : c == w_ - 1 ? "wall_top_se"
                : gapRight    ? "doorframe_s_left"
                : gapLeft     ? "doorframe_s_right"
                              : "wall_top_s");
        } else if (c == 0 || c == w_ - 1) {
            // The frame piece above a side gap goes to the front layer, over the ordinary wall top
            // on the ground layer. The piece below the gap replaces the wall top on the ground
            // layer itself.
            char gap = c == 0 ? 'W' : 'E';
            bool gapBelow = At(c, r + 1) == gap, gapAbove = At(c, r - 1) == gap;
            if (gapBelow) {
                Put(ground_, c, r, c == 0 ? "wall_top_w" : "wall_top_e");
                Put(front_, c, r, c == 0 ? "doorframe_w_top" : "doorframe_e_top");
            } else {
                Put(ground_, c, r,
                    gapAbove ? (c == 0 ? "doorframe_w_bottom" : "doorframe_e_bottom")
                             : (c == 0 ? "wall_top_w" : "wall_top_e"));
            }
        } else {
            // What is left are the two face rows, since CheckShape allows no other wall cells
            // between the side columns.
            bool upper = r == 1;
            // The row passed to the hash is fixed at 0, so the upper and lower halves of a column
            // get the same variant. About one column in five takes the "b" pieces.
            bool variant = Hash(c, 0, salt_) % 5 == 0;
            Put(ground_, c, r,
                gapRight  ? (upper ? "doorframe_n_left_upper" : "doorframe_n_left_lower")
                : gapLeft ? (upper ? "doorframe_n_right_upper" : "doorframe_n_right_lower")
                : upper   ? (variant ? "wall_face_upper_b" : "wall_face_upper")
                          : (variant ? "wall_face_lower_b" : "wall_face_lower"));
            // A jamb already shows its frame tile, so it takes no dressing, and the return also
            // keeps banners off it.
            if (gapRight || gapLeft) {
                if (ch != '#') Error(c, r, "wall dressing cannot hang on a door jamb");
                return;
            }
            // A banner hangs over both face rows, whichever of them the drawing marks.
            bool banner = At(c, 1) == 'B' || At(c, 2) == 'B';
            if (banner) Put(deco1_, c, r, upper ? "banner_upper" : "banner_lower");
            if (ch == 'T') Put(deco1_, c, r, "torch");
            if (ch == 'G') Put(deco1_, c, r, "wall_grate");
            if (ch == 'C') Put(deco1_, c, r, "chains");
        }
    }

    // Picks the piece of a 3×3 set (carpet, pit) from which neighbours are of the same kind.
    static const char* Piece(const char* const set[9], bool up, bool down, bool left, bool right) {
        // The set is ordered by rows from north-west to south-east. A cell with a like neighbour
        // above but none below or to the left gets row 2, column 0, so index 6, the south-west
        // piece. A lone cell gets index 0.
        int row = !up ? 0 : (!down ? 2 : 1);
        int col = !left ? 0 : (!right ? 2 : 1);
        return set[row * 3 + col];
    }

    void TileFloor(int c, int r, char ch) {
        // Compares the exact character, so a spawn point or prop inside a carpet counts as other
        // floor and gives the carpet an edge around it.
        auto same = [&](int dc, int dr) { return At(c + dc, r + dr) == ch; };
        static const char* const carpet[9] = {"carpet_nw", "carpet_n",  "carpet_ne", "carpet_w", "carpet_c",
                                              "carpet_e",  "carpet_sw", "carpet_s",  "carpet_se"};
        static const char* const pit[9] = {"pit_nw", "pit_n",  "pit_ne", "pit_w", "pit_c",
                                           "pit_e",  "pit_sw", "pit_s",  "pit_se"};
        if (ch == '~') {
            Put(ground_, c, r, Piece(carpet, same(0, -1), same(0, 1), same(-1, 0), same(1, 0)));
        } else if (ch == 'O') {
            Put(ground_, c, r, Piece(pit, same(0, -1), same(0, 1), same(-1, 0), same(1, 0)));
        } else if (ch == 'g') {
            Put(ground_, c, r, "floor_grate");
        } else {
            // The limits are running totals out of 100, so the shares are 58, 15, 12, 7, 3, 2, 2
            // and 1 per cent. A hash of 86 passes 58, 73 and 85 and stops below 92, which gives
            // floor_d. Cells with markers or decoration get this ground too.
            uint32_t h = Hash(c, r, salt_) % 100;
            Put(ground_, c, r,
                h < 58   ? "floor_a"
                : h < 73 ? "floor_b"
                : h < 85 ? "floor_c"
                : h < 92 ? "floor_d"
                : h < 95 ? "floor_cracked_a"
                : h < 97 ? "floor_cracked_b"
                : h < 99 ? "floor_moss_a"
                         : "floor_moss_b");
        }

        // Shadows of the north and west walls (not where a gap opens the wall).
        if (ch != 'O') {
            // Row 3 is the first one below the north wall face, and column 1 the first one beside
            // the west wall. A cell that touches both gets the corner shadow, since the layer
            // holds one tile per cell.
            bool north = r == 3 && IsWallChar(At(c, 2));
            bool west = c == 1 && IsWallChar(At(0, r));
            if (north && west)
                Put(deco1_, c, r, "shadow_nw");
            else if (north)
                Put(deco1_, c, r, "shadow_n");
            else if (west)
                Put(deco1_, c, r, "shadow_w");
        }
        const char* overlay = nullptr;
        bool upper = false;
        switch (ch) {
            case 'r':
                // Each kind of overlay with two forms adds its own number to the salt, so its
                // choice does not simply follow the one made for the floor.
                overlay = Hash(c, r, salt_ + 1) % 2 ? "rubble_a" : "rubble_b";
                break;
            case 'b':
                overlay = "bones";
                break;
            case 'p':
                overlay = Hash(c, r, salt_ + 2) % 2 ? "puddle_a" : "puddle_b";
                break;
            case 'm':
                overlay = "moss_a";
                break;
            case 'x':
                overlay = Hash(c, r, salt_ + 3) % 2 ? "crack_a" : "crack_b";
                break;
            case 'k':
                overlay = "skull", upper = true;
                break;
            case 'c':
                overlay = "candles", upper = true;
                break;
            default:
                break;
        }
        // Skull and candles go straight to the second decoration layer. The others use the first
        // unless a shadow is already there: rubble in column 1 beside the west wall finds shadow_w
        // and moves to the second, so both stay visible.
        if (overlay) Put(!upper && Empty(deco1_, c, r) ? deco1_ : deco2_, c, r, overlay);
        // Cobwebs in the two top corners of the floor.
        if (r == 3 && (c == 1 || c == w_ - 2) && ch == '.' && IsWallChar(At(c, 2)) && Empty(deco2_, c, r))
            Put(deco2_, c, r, c == 1 ? "cobweb_nw" : "cobweb_ne");

        // A pit blocks movement like a wall and is shown as one on the minimap. Returning here
        // keeps the floor tile at the end from replacing that.
        if (ch == 'O') {
            Put(collision_, c, r, "collision");
            Put(minimap_, c, r, "minimap_wall");
            return;
        }
        // These markers change nothing on the visible layers; they live in the collision layer,
        // which the ground and decoration tiles do not use.
        if (ch == '!') Put(collision_, c, r, "enemy_unwalkable");
        if (ch == '=') Put(collision_, c, r, "preferred_path");
        Put(minimap_, c, r, "minimap_floor");
    }

    // The type of the value selects the overload and with it the "type" Tiled reads, so numbers
    // have to be passed as int.
    static json Property(const std::string& name, const std::string& value) {
        return {{"name", name}, {"type", "string"}, {"value", value}};
    }
    static json Property(const std::string& name, int value) {
        return {{"name", name}, {"type", "int"}, {"value", value}};
    }

    // Builds the map as JSON with a marker string in place of the tile data, dumps it, and then
    // swaps the markers for the cell rows. Going this way keeps a map row on one text line, which
    // dump would spread over one line per number.
    std::string Write(const std::string& tilesetSource) {
        json map = {{"compressionlevel", -1},
                    {"height", h_},
                    {"infinite", false},
                    {"orientation", "orthogonal"},
                    {"renderorder", "right-down"},
                    {"tiledversion", "1.8.2"},
                    {"tileheight", 16},
                    {"tilewidth", 16},
                    {"type", "map"},
                    {"version", "1.8"},
                    {"width", w_},
                    {"tilesets", json::array({{{"firstgid", 1}, {"source", tilesetSource}}})}};

        // Groups the enemies by level in the order the levels first appear: choices for L1, L2 and
        // L1 again give two entries, the first with two enemies. The list is later stored as JSON
        // text inside a string property.
        json enemies = json::array();
        for (const EnemyChoice& e : l_.enemies) {
            // row is looked up anew for each enemy, because push_back may move the elements of the
            // array and leave an older pointer dangling.
            json* row = nullptr;
            for (auto& existing : enemies)
                if (existing["dungeonLevel"] == e.level) row = &existing;
            if (!row) {
                enemies.push_back({{"dungeonLevel", e.level}, {"spawnableObjectRatioList", json::array()}});
                row = &enemies.back();
            }
            (*row)["spawnableObjectRatioList"].push_back({{"dungeonObject", e.enemy}, {"ratio", e.ratio}});
        }
        // Unlike the enemies, these are not grouped: each spawnParameters line of the layout
        // becomes one entry, even if a level repeats.
        json spawn = json::array();
        for (const SpawnParameters& p : l_.spawnParameters)
            spawn.push_back({{"dungeonLevel", p.level},
                             {"minTotalEnemiesToSpawn", p.minTotal},
                             {"maxTotalEnemiesToSpawn", p.maxTotal},
                             {"minConcurrentEnemies", p.minConcurrent},
                             {"maxConcurrentEnemies", p.maxConcurrent},
                             {"minSpawnInterval", p.minInterval},
                             {"maxSpawnInterval", p.maxInterval}});
        // In the order Tiled saves them (by name), so that saving in the editor changes nothing.
        map["properties"] =
            json::array({Property("ambientMusic", l_.ambientMusic), Property("battleMusic", l_.battleMusic),
                         Property("enemiesByLevel", enemies.empty() ? "" : enemies.dump()),
                         Property("guid", l_.guid), Property("prefab", l_.prefab),
                         Property("roomEnemySpawnParameters", spawn.empty() ? "" : spawn.dump()),
                         Property("roomNodeType", l_.roomNodeType)});

        struct LayerPlan {
            const char* name;
            const char* tag;
            const std::vector<uint32_t>* cells;
        };
        // The order is that of the layers in the map and also sets the marker numbers, which the
        // loop below uses to find the cells again. That loop counts to six, so a new layer has to
        // be added there as well.
        const LayerPlan plans[] = {
            {"Ground", "groundTilemap", &ground_},           {"Decoration 1", "decoration1Tilemap", &deco1_},
            {"Decoration 2", "decoration2Tilemap", &deco2_}, {"Front", "frontTilemap", &front_},
            {"Collision", "collisionTilemap", &collision_},  {"Minimap", "minimapTilemap", &minimap_}};
        json layers = json::array();
        int id = 1;
        for (const LayerPlan& s : plans) {
            layers.push_back({{"data", "@DATA" + std::to_string(id) + "@"},
                              {"height", h_},
                              {"id", id},
                              {"name", s.name},
                              {"opacity", 1},
                              {"properties", json::array({Property("tag", s.tag)})},
                              {"type", "tilelayer"},
                              // The collision layer is never drawn in play; hidden in the editor too.
                              {"visible", std::string(s.tag) != "collisionTilemap"},
                              {"width", w_},
                              {"x", 0},
                              {"y", 0}});
            ++id;
        }
        // The object layer takes the next id after the tile layers. Objects() hands out the object
        // ids while this runs, so nextObjectId_ has its final value just after it.
        layers.push_back({{"draworder", "topdown"},
                          {"id", id},
                          {"name", "objects"},
                          {"objects", Objects()},
                          {"opacity", 1},
                          {"type", "objectgroup"},
                          {"visible", true},
                          {"x", 0},
                          {"y", 0}});
        map["layers"] = layers;
        map["nextlayerid"] = id + 1;
        map["nextobjectid"] = nextObjectId_;

        // Tiled's own layout: one line per value, but a row of the map per line of tile data.
        std::string text = map.dump(1);
        for (int i = 0; i < 6; ++i) {
            // The quotes belong to the marker, because the string has to become an array in the
            // JSON text.
            std::string marker = "\"@DATA" + std::to_string(i + 1) + "@\"";
            std::string rows = "[";
            const std::vector<uint32_t>& cells = *plans[i].cells;
            for (int r = 0; r < h_; ++r) {
                rows += "\n   ";
                for (int c = 0; c < w_; ++c) {
                    rows += std::to_string(cells[size_t(r * w_ + c)]);
                    // No separator follows the last cell of the map. The last cell of other rows
                    // ends with a bare comma, as the line breaks there.
                    if (r != h_ - 1 || c != w_ - 1) rows += c == w_ - 1 ? "," : ", ";
                }
            }
            rows += "]";
            text.replace(text.find(marker), marker.size(), rows);
        }
        return text + "\n";
    }

    // Takes the cell by column and row and converts it to pixels: column 3, row 5 becomes x 48, y
    // 80. Ids follow the order of the calls.
    json Object(const char* cls, std::string name, int c, int r) {
        // Tiled 1.8 reads the class of an object from "type".
        return {{"height", 16},  {"id", nextObjectId_++}, {"name", std::move(name)},
                {"rotation", 0}, {"type", cls},           {"visible", true},
                {"width", 16},   {"x", c * 16},           {"y", r * 16}};
    }

    json Objects() {
        json objects = json::array();
        std::vector<Gap> ordered = gaps_;
        // FindGaps collects north, south, west, east; sorting brings them into the order of Wall.
        // A stable sort keeps several gaps of one wall in their order along it.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Gap& a, const Gap& b) { return a.wall < b.wall; });
        for (const Gap& g : ordered) {
            // The doorway's cell is the middle of its gap, on the room's edge. The copy block starts on the
            // plain wall beside the jamb and reaches over the gap and both jambs (see the tileset README).
            int middle = g.first + kDoorwayGap / 2;
            // r counts from the top as in the drawing, while copyY counts from the bottom: the
            // north wall's row 0 becomes h_ - 1 and the south wall's row becomes 0.
            int c = 0, r = 0, copyX = 0, copyY = 0, copyW = 0, copyH = 0;
            switch (g.wall) {
                case kNorth:
                    c = middle, r = 0;
                    copyX = g.first - 2, copyY = h_ - 1, copyW = kDoorwayGap + 2, copyH = 4;
                    break;
                case kSouth:
                    c = middle, r = h_ - 1;
                    copyX = g.first - 2, copyY = 0, copyW = kDoorwayGap + 2, copyH = 1;
                    break;
                case kWest:
                case kEast:
                    c = g.wall == kWest ? 0 : w_ - 1, r = middle;
                    // The plain wall cell lies two rows above the gap, which is two more when
                    // counted from the bottom. With 20 rows and a gap starting at row 8, it is row
                    // 6 from the top and 19 - 8 + 2 = 13 from the bottom.
                    copyX = c, copyY = (h_ - 1 - g.first) + 2, copyW = 1, copyH = kDoorwayGap + 2;
                    break;
            }
            json o = Object("doorway", kWallNames[g.wall], c, r);
            o["properties"] = json::array({Property("copyHeight", copyH), Property("copyWidth", copyW),
                                           Property("copyX", copyX), Property("copyY", copyY),
                                           Property("doorPrefab", l_.doorPrefab[g.wall]),
                                           Property("orientation", kWallNames[g.wall])});
            objects.push_back(o);
        }
        for (int r = 0; r < h_; ++r)
            for (int c = 0; c < w_; ++c)
                if (At(c, r) == '@') objects.push_back(Object("spawn", "spawn", c, r));
        for (const PlacedProp& p : props_) {
            // Keeps what follows the last slash, so "props/barrel.json" becomes "barrel". Without
            // a slash, npos + 1 wraps to 0 and the whole path stays.
            std::string name = p.templatePath.substr(p.templatePath.find_last_of('/') + 1);
            // The length test keeps a file called just ".json" from ending up with an empty name.
            if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
            json o = Object("prop", name, p.column, p.row);
            o["properties"] = json::array({Property("template", p.templatePath)});
            objects.push_back(o);
        }
        return objects;
    }

    const RoomLayout& l_;
    const TileNames& tiles_;
    std::vector<std::string>& errors_;
    // Width and height in cells, taken from the layout at construction.
    int w_, h_;
    std::vector<PlacedProp> props_;
    uint32_t salt_ = 7;
    std::vector<Gap> gaps_;
    // One number per cell, row by row from the top, so cell (c, r) is at r * w_ + c. The value is
    // the tile id plus 1, or 0 for an empty cell.
    std::vector<uint32_t> ground_, deco1_, deco2_, front_, collision_, minimap_;
    int nextObjectId_ = 1;
};

}  // namespace

// Expects a layout that ParseRoomLayout accepted, because equal row widths are not checked again
// here. The caller's layout stays unchanged; the copy is what gets edited, and it lives until Run
// has returned.
std::string WriteRoomMap(const RoomLayout& layout, const TileNames& tiles, const std::string& tilesetSource,
                         std::vector<std::string>& errors) {
    // A prop's cell is floor like any other; the prop itself becomes an object of the map.
    RoomLayout floors = layout;
    std::vector<PlacedProp> props;
    for (size_t r = 0; r < floors.rows.size(); ++r)
        for (size_t c = 0; c < floors.rows[r].size(); ++c)
            if (const PropSymbol* prop = layout.PropFor(floors.rows[r][c])) {
                props.push_back({int(c), int(r), prop->templatePath});
                // The generator knows no prop letters and would report them as unknown cells. As
                // plain floor, a prop drawn in the border is still refused by CheckShape.
                floors.rows[r][c] = '.';
            }
    return Generator(floors, tiles, errors, std::move(props)).Run(tilesetSource);
}

}  // namespace mh::roomgen
