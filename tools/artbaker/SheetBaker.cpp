/*
 * Turns a sheet description into one picture and the Tiled tileset that goes with it. Parse checks
 * the form of the description, BakeSheet loads the palette and sources it names, then places and
 * paints the tiles, and MakeTileset describes the result as JSON. That JSON can be merged into an
 * existing tileset by MergeTileset or compared with one by CheckTileset. A tile's index in the
 * description's list is its id throughout. Nothing is written to disk here, and bad input ends in
 * a BakeError.
 */
#include "tools/artbaker/SheetBaker.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/TextFile.h"
#include "tools/artbaker/TileLibrary.h"

namespace mh::artbake {
namespace {

// lexically_relative compares paths piece by piece, so MakeTileset needs both sides absolute and
// free of '.' and '..' steps. No symbolic links are followed.
std::filesystem::path Absolute(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal();
}

// Missing files are reported at the sheet line that names them: that is the line the artist must fix.
void RequireFile(const std::filesystem::path& sheet, int line, const std::filesystem::path& file) {
    // The error_code overload returns false instead of throwing, so an unreadable path is reported
    // the same way as a missing one.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw BakeError(sheet.string(), line, "cannot open '" + file.string() + "'");
    }
}

// Returns the value of a Tiled property by searching the tile's array of {name, type, value}
// objects. The pointer leads into the tile itself, so it must not outlive it; nullptr means no
// such property or one without a value.
const nlohmann::json* Property(const nlohmann::json& tile, std::string_view name) {
    auto properties = tile.find("properties");
    if (properties == tile.end() || !properties->is_array()) return nullptr;
    for (const nlohmann::json& property : *properties) {
        if (property.is_object() && property.value("name", "") == name) {
            auto value = property.find("value");
            return value == property.end() ? nullptr : &*value;
        }
    }
    return nullptr;
}

// A missing property reads as "", so CheckTileset treats an absent kind and an empty one as equal.
// Other types become their JSON text: the number 3 gives "3".
std::string PropertyText(const nlohmann::json* value) {
    if (!value) return "";
    return value->is_string() ? value->get<std::string>() : value->dump();
}

}  // namespace

SheetDescription SheetDescription::Load(const std::filesystem::path& file) {
    return Parse(ReadTextFile(file), file);
}

// Reads line by line in two modes: settings until a lone 'tiles' line, then tile names until the
// end of the text. No setting can follow the names, since such a line would fail as having two
// words. Checks that need the whole sheet come after the loop.
SheetDescription SheetDescription::Parse(std::string_view text, const std::filesystem::path& file) {
    SheetDescription sheet;
    sheet.file = file;
    const std::string fileName = file.string();
    const std::filesystem::path folder = file.parent_path();
    // An absolute value replaces the folder, as the path operator '/' does; a relative one is
    // taken from the sheet's folder.
    auto join = [&](const std::string& value) { return (folder / value).lexically_normal(); };
    std::vector<std::string> lines = SplitLines(text);
    std::set<std::string> listed;
    bool inTiles = false, newRow = false;
    int rowBreakLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (IsBlankOrComment(lines[i])) continue;
        std::vector<std::string> words = SplitWords(lines[i]);
        if (inTiles) {
            if (words.size() != 1) throw BakeError(fileName, lineNo, "expected one tile name per line");
            if (words[0] == "-") {
                // The break is only remembered and takes effect at the next tile, so several '-'
                // lines in a row act as one, and one after the last tile adds no row. The line
                // number is kept for the tileset check at the end.
                newRow = true;
                rowBreakLine = lineNo;
                continue;
            }
            // Names must be unique within a sheet because the sprite files are named after them.
            if (!listed.insert(words[0]).second) {
                throw BakeError(fileName, lineNo, "tile '" + words[0] + "' is listed twice");
            }
            // A '-' ahead of the first tile starts no new row, since there is no row to end yet.
            sheet.tiles.push_back({words[0], lineNo, newRow && !sheet.tiles.empty()});
            newRow = false;
            continue;
        }
        const std::string& key = words[0];
        if (key == "tiles") {
            if (words.size() != 1)
                throw BakeError(fileName, lineNo, "'tiles' stands alone; names follow on the next lines");
            inTiles = true;
            continue;
        }
        if (words.size() != 2) throw BakeError(fileName, lineNo, "expected '<setting> <value>'");
        const std::string& value = words[1];
        if (key == "name") {
            sheet.name = value;
        } else if (key == "palette") {
            sheet.palette = join(value);
            sheet.paletteLine = lineNo;
        } else if (key == "image") {
            sheet.image = join(value);
        } else if (key == "tileset") {
            sheet.tileset = join(value);
        } else if (key == "source") {
            sheet.sources.push_back({join(value), lineNo});
        } else if (key == "columns") {
            // stoi stops at the first character that is no digit, so the used length must cover
            // the whole word: "16px" uses 2 of 4 characters and becomes 0. Text without a number
            // and values too large for an int throw, and end at the same 0, which is refused
            // below.
            try {
                size_t used = 0;
                sheet.columns = std::stoi(value, &used);
                if (used != value.size()) sheet.columns = 0;
            } catch (const std::exception&) {
                sheet.columns = 0;
            }
            if (sheet.columns <= 0)
                throw BakeError(fileName, lineNo, "columns must be a positive whole number");
        } else {
            throw BakeError(fileName, lineNo, "unknown setting '" + Quote(key) + "'");
        }
    }
    if (sheet.name.empty()) throw BakeError(fileName, 0, "the sheet has no 'name'");
    if (sheet.palette.empty()) throw BakeError(fileName, 0, "the sheet has no 'palette'");
    if (sheet.image.empty()) throw BakeError(fileName, 0, "the sheet has no 'image'");
    if (sheet.columns == 0) throw BakeError(fileName, 0, "the sheet has no 'columns'");
    if (sheet.tiles.empty())
        throw BakeError(fileName, 0, "the sheet lists no tiles (a 'tiles' line, then names)");
    // This has to wait until the end because 'tileset' may stand anywhere among the settings.
    // Tiled finds a tile by dividing its id by the column count, which a row cut short would
    // upset.
    if (!sheet.tileset.empty() && rowBreakLine != 0) {
        throw BakeError(fileName, rowBreakLine, "a sheet with a tileset is a plain grid: no '-' rows");
    }
    return sheet;
}

// Works in two passes: the first gives each tile its row, column and x while collecting row sizes,
// the second fills in y and paints. The picture cannot be created earlier, because its size
// depends on all rows. The description must list at least one tile, as Parse ensures.
BakedSheet BakeSheet(const SheetDescription& sheet) {
    const std::string sheetName = sheet.file.string();
    RequireFile(sheet.file, sheet.paletteLine, sheet.palette);
    const Palette palette = Palette::Load(sheet.palette);
    TileLibrary library(palette);
    for (const SheetDescription::Source& source : sheet.sources) {
        RequireFile(sheet.file, source.line, source.file);
        library.LoadFile(source.file);
    }
    // Every tile is resolved, listed or not, so a broken helper tile fails the bake where it is written.
    for (const std::string& name : library.Names())
        library.ResolvePixels(name);

    BakedSheet baked;
    baked.columns = sheet.columns;
    std::vector<PixelGrid> grids;
    std::vector<int> rowHeights, rowWidths;
    for (const SheetDescription::Entry& entry : sheet.tiles) {
        if (!library.Has(entry.name)) {
            throw BakeError(sheetName, entry.line, "no tile named '" + entry.name + "' in the sources");
        }
        PixelGrid grid = library.ResolvePixels(entry.name);
        if (!sheet.tileset.empty() && (grid.width != kTileSize || grid.height != kTileSize)) {
            throw BakeError(sheetName, entry.line,
                            "tile '" + entry.name + "' is " + std::to_string(grid.width) + "x" +
                                std::to_string(grid.height) +
                                ": a sheet with a tileset takes 16x16 tiles only");
        }
        // x, y, row and column start at 0, which is already right for the first tile; y stays 0
        // until the second pass.
        BakedSheet::Tile tile{entry.name, library.Kind(entry.name), 0, 0, grid.width, grid.height, 0, 0};
        if (!baked.tiles.empty()) {
            const BakedSheet::Tile& last = baked.tiles.back();
            // A full row and a '-' at the same place give one wrap, not two. With 2 columns, tiles
            // a, b, c land at (row 0, column 0), (0, 1) and (1, 0), as b's column + 1 equals 2.
            const bool wrap = entry.newRow || last.column + 1 == sheet.columns;
            tile.row = last.row + (wrap ? 1 : 0);
            tile.column = wrap ? 0 : last.column + 1;
        }
        // Column 0 means a row has just begun, so its totals are opened here. The first tile
        // always passes this way, which makes the back() calls below valid.
        if (tile.column == 0) {
            rowHeights.push_back(0);
            rowWidths.push_back(0);
        }
        // The row's width so far is the tile's left edge, so tiles of different widths sit side by
        // side without gaps.
        tile.x = rowWidths.back();
        rowWidths.back() += tile.width;
        rowHeights.back() = std::max(rowHeights.back(), tile.height);
        baked.tiles.push_back(tile);
        grids.push_back(std::move(grid));
    }
    baked.rows = static_cast<int>(rowHeights.size());
    // Running sum of the heights, one entry longer than the rows: heights 16 and 24 give tops 0,
    // 16 and 40, and the last entry is the height of the picture.
    std::vector<int> rowTops(1, 0);
    for (int height : rowHeights)
        rowTops.push_back(rowTops.back() + height);
    // Wide tiles can push a row past the grid width: with 4 columns the minimum is 64, but three
    // tiles of 32 pixels make it 96.
    const int width =
        std::max(sheet.columns * kTileSize, *std::max_element(rowWidths.begin(), rowWidths.end()));
    baked.image = Image(width, rowTops.back());
    // grids and baked.tiles were filled together, so one id indexes both.
    for (size_t id = 0; id < baked.tiles.size(); ++id) {
        BakedSheet::Tile& tile = baked.tiles[id];
        tile.y = rowTops[tile.row];
        for (int y = 0; y < tile.height; ++y) {
            for (int x = 0; x < tile.width; ++x)
                baked.image.Set(tile.x + x, tile.y + y, palette.Colour(grids[id].rows[y][x]));
        }
    }
    return baked;
}

// Every listed tile gets an entry, with its index as the id. In a plain grid that index is also
// the cell number Tiled counts, left to right and top to bottom.
nlohmann::json MakeTileset(const SheetDescription& sheet, const BakedSheet& baked) {
    // The image path must be relative to the folder of the tileset file; without a tileset, the
    // sheet's own folder stands in.
    std::filesystem::path tilesetFolder =
        Absolute(sheet.tileset.empty() ? sheet.file : sheet.tileset).parent_path();
    nlohmann::json tiles = nlohmann::json::array();
    for (size_t id = 0; id < baked.tiles.size(); ++id) {
        nlohmann::json properties = nlohmann::json::array();
        // Tiled keeps properties sorted by name; so do we, so that saving in the editor changes nothing.
        if (!baked.tiles[id].kind.empty()) {
            properties.push_back({{"name", "kind"}, {"type", "string"}, {"value", baked.tiles[id].kind}});
        }
        properties.push_back({{"name", "name"}, {"type", "string"}, {"value", baked.tiles[id].name}});
        tiles.push_back({{"id", id}, {"properties", properties}});
    }
    // tilecount covers whole rows, empty cells included: 17 tiles in 16 columns take 2 rows and
    // give 32. generic_string writes forward slashes on each platform, so the text does not depend
    // on where it was baked.
    return {
        {"type", "tileset"},
        {"version", "1.8"},
        {"tiledversion", "1.8.0"},
        {"name", sheet.name},
        {"tilewidth", kTileSize},
        {"tileheight", kTileSize},
        {"margin", 0},
        {"spacing", 0},
        {"columns", baked.columns},
        {"tilecount", baked.tileCount()},
        {"image", Absolute(sheet.image).lexically_relative(tilesetFolder).generic_string()},
        {"imagewidth", baked.image.width()},
        {"imageheight", baked.image.height()},
        {"tiles", tiles},
    };
}

std::string TilesetText(const nlohmann::json& tileset) {
    return tileset.dump(1) + "\n";
}

// Starts from the existing object and overwrites what the baker owns. If existing is not an
// object, there is nothing to keep and the generated tileset is returned as it is.
nlohmann::json MergeTileset(const nlohmann::json& existing, const nlohmann::json& generated) {
    if (!existing.is_object()) return generated;
    nlohmann::json merged = existing;
    for (const auto& [key, value] : generated.items()) {
        // Tiles cannot be overwritten as a whole, or the editor's own tile properties would be
        // lost; they are merged by id below.
        if (key != "tiles") merged[key] = value;
    }
    const int tileCount = generated.at("tilecount").get<int>();
    std::map<int, nlohmann::json> tiles;
    if (auto old = existing.find("tiles"); old != existing.end() && old->is_array()) {
        for (const nlohmann::json& tile : *old) {
            if (!tile.is_object() || !tile.contains("id") || !tile["id"].is_number_integer()) continue;
            const int id = tile["id"].get<int>();
            // Entries past the new tile count are dropped along with whatever the editor added to
            // them, as their cells no longer exist.
            if (id < 0 || id >= tileCount) continue;
            nlohmann::json kept = tile;
            nlohmann::json properties = nlohmann::json::array();
            if (auto p = tile.find("properties"); p != tile.end() && p->is_array()) {
                for (const nlohmann::json& property : *p) {
                    const std::string name = property.is_object() ? property.value("name", "") : "";
                    // The old name and kind are left out here and the generated ones appended
                    // later. A kind removed from the source therefore disappears, and neither
                    // property occurs twice.
                    if (name != "name" && name != "kind") properties.push_back(property);
                }
            }
            kept["properties"] = properties;
            tiles[id] = kept;
        }
    }
    for (const nlohmann::json& tile : generated.at("tiles")) {
        // Indexing the map creates a null entry for an id the old file did not have, and the next
        // line turns it into an empty tile.
        nlohmann::json& target = tiles[tile.at("id").get<int>()];
        if (target.is_null()) target = {{"id", tile.at("id")}, {"properties", nlohmann::json::array()}};
        for (const nlohmann::json& property : tile.at("properties"))
            target["properties"].push_back(property);
    }
    merged["tiles"] = nlohmann::json::array();
    // The map runs in ascending id order, so tiles come out sorted however the old file had them.
    for (auto& [id, tile] : tiles) {
        nlohmann::json& properties = tile["properties"];
        if (properties.empty()) {
            tile.erase("properties");
        } else {
            std::stable_sort(properties.begin(), properties.end(),
                             [](const nlohmann::json& a, const nlohmann::json& b) {
                                 return a.value("name", "") < b.value("name", "");
                             });
        }
        // An entry with nothing but its id says nothing and is left out; this can happen to an
        // empty cell that once held a named tile.
        if (tile.size() > 1) merged["tiles"].push_back(tile);
    }
    return merged;
}

// Compares the sheet-wide fields first, then looks for surplus kinds, then compares tile by tile
// in id order, and throws at the first difference. The message carries the command that rewrites
// the tileset.
void CheckTileset(const std::filesystem::path& tilesetFile, const nlohmann::json& expected,
                  const std::filesystem::path& sheetFile) {
    const std::string fileName = tilesetFile.string();
    const std::string fix = " (run 'murkhold-artbake bake " + sheetFile.string() + " --write-tsj')";
    nlohmann::json actual;
    try {
        actual = nlohmann::json::parse(ReadTextFile(tilesetFile));
    } catch (const nlohmann::json::exception& e) {
        throw BakeError(fileName, 0, std::string("not a valid tileset: ") + e.what());
    }
    if (!actual.is_object()) throw BakeError(fileName, 0, "not a valid tileset: expected a JSON object");
    for (const char* field :
         {"tilewidth", "tileheight", "columns", "tilecount", "image", "imagewidth", "imageheight"}) {
        auto found = actual.find(field);
        if (found == actual.end() || *found != expected.at(field)) {
            throw BakeError(fileName, 0,
                            std::string(field) + " is " +
                                (found == actual.end() ? "missing" : found->dump()) +
                                ", the baked sheet has " + expected.at(field).dump() + fix);
        }
    }
    // Both maps point into the JSON values, so actual and expected must stay alive and unchanged
    // while they are used.
    std::map<int, const nlohmann::json*> actualTiles;
    if (auto tiles = actual.find("tiles"); tiles != actual.end() && tiles->is_array()) {
        for (const nlohmann::json& tile : *tiles) {
            if (tile.is_object() && tile.contains("id") && tile["id"].is_number_integer()) {
                actualTiles[tile["id"].get<int>()] = &tile;
            }
        }
    }
    std::map<int, const nlohmann::json*> expectedTiles;
    for (const nlohmann::json& tile : expected.at("tiles"))
        expectedTiles[tile.at("id").get<int>()] = &tile;
    for (const auto& [id, tile] : actualTiles) {
        // Only a kind is an error on an id the sheet does not fill. Other properties set on an
        // empty cell pass.
        if (!expectedTiles.count(id) && Property(*tile, "kind")) {
            throw BakeError(fileName, 0,
                            "tile " + std::to_string(id) + " has a kind but no tile of the sheet" + fix);
        }
    }
    for (const auto& [id, tile] : expectedTiles) {
        auto found = actualTiles.find(id);
        for (const char* property : {"name", "kind"}) {
            std::string want = PropertyText(Property(*tile, property));
            // A tile absent from the file reads as having an empty name and kind, so it is
            // reported as a difference in name.
            std::string have =
                found == actualTiles.end() ? "" : PropertyText(Property(*found->second, property));
            if (want != have) {
                throw BakeError(fileName, 0,
                                "tile " + std::to_string(id) + " has " + property + " '" + have +
                                    "', the sheet says '" + want + "'" + fix);
            }
        }
    }
}

}  // namespace mh::artbake
