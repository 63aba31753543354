#pragma once
// A sheet description says which tiles go into one PNG, in which order, and where the PNG and its Tiled
// tileset live. Format, one setting per line ('#' starts a comment line), paths relative to the sheet:
//
//   name dungeon                          tileset name
//   palette palette.txt
//   columns 16                            tiles per sheet row
//   image ../baked/tilesets/dungeon.png   the baked PNG
//   tileset ../tilesets/dungeon.tsj       the Tiled tileset over it (optional for sprite sheets)
//   source floors.tiles                   one line per tile source file
//   tiles                                 then one tile name per line until the end: the order is the
//   floor_a                               local tile id (first = 0), so names are only ever appended
//   -                                     (sprite sheets only) the next tile starts a new row
//
// Tiles go left to right, at most `columns` to a row; a row is as tall as its tallest tile, and each tile
// sits at the top-left of its place. Sheets of 16x16 tiles are therefore a plain grid; the sheet is at least
// columns × 16 pixels wide, and cells after the last tile are left transparent, so it stays a whole number
// of rows. A sheet with a tileset must be such a grid, since Tiled knows nothing else.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tools/artbaker/Image.h"

namespace mh::artbake {

struct SheetDescription {
    struct Entry {
        std::string name;
        int line = 0;         // in the sheet file, for error lines
        bool newRow = false;  // a '-' line came before it
    };
    struct Source {
        std::filesystem::path file;
        int line = 0;
    };

    std::filesystem::path file;  // the sheet description itself
    std::string name;
    std::filesystem::path palette, image, tileset;  // joined with the sheet's folder; tileset may be empty
    int paletteLine = 0;
    int columns = 0;
    std::vector<Source> sources;
    std::vector<Entry> tiles;

    static SheetDescription Load(const std::filesystem::path& file);
    static SheetDescription Parse(std::string_view text, const std::filesystem::path& file);
};

struct BakedSheet {
    struct Tile {
        std::string name, kind;
        int x = 0, y = 0, width = 0, height = 0;  // pixels from the sheet's top-left corner
        int row = 0, column = 0;                  // place in the layout
    };
    Image image;
    std::vector<Tile> tiles;  // in id order
    int columns = 0, rows = 0;
    int tileCount() const { return columns * rows; }
};

// Reads the palette and every source, checks every tile (used or not), and lays out the sheet.
BakedSheet BakeSheet(const SheetDescription& sheet);

// The Tiled tileset (.tsj) for a baked sheet: sizes, image path relative to the tileset file, and per
// tile the string properties "name" and, where the source sets one, "kind".
nlohmann::json MakeTileset(const SheetDescription& sheet, const BakedSheet& baked);
std::string TilesetText(const nlohmann::json& tileset);

// The tileset to write over an existing one: the baker's fields and each tile's "name" and "kind" come from
// generated; everything else the file holds (fields and tile properties added in the Tiled editor) stays.
nlohmann::json MergeTileset(const nlohmann::json& existing, const nlohmann::json& generated);

// Compares a committed tileset with the one the sheet gives: the fields above and every tile's "name" and
// "kind". Other fields and properties added in the Tiled editor are left alone. A BakeError names the file
// and the first difference.
void CheckTileset(const std::filesystem::path& tilesetFile, const nlohmann::json& expected,
                  const std::filesystem::path& sheetFile);

}  // namespace mh::artbake
