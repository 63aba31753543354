/*
 * Feeds small tile sources to TileLibrary as text and checks both the grids it resolves and the
 * errors it reports. One test derives tiles from a two-pixel base and compares whole grids, so a
 * pixel that moves wrongly or is left behind shows up. The other runs broken sources through
 * ErrorOf, which gives every source its own library and turns the thrown BakeError into text.
 */
#include <gtest/gtest.h>

#include "ArtFixtures.h"
#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/TileLibrary.h"

namespace mh::artbake {
namespace {

using test::Grid;

class TileLibraryTest : public ::testing::Test {
protected:
    // Must stay above library: members are initialised in declaration order, and library is built
    // from the palette.
    Palette palette = Palette::Parse(test::kPalette, "pal.txt");
    TileLibrary library{palette};

    // Resolves every name after parsing, so errors raised at either stage are caught. The library
    // is new on each call, since a tile 'a' left from an earlier case would count as a duplicate.
    // Exceptions other than BakeError pass through and fail the test.
    std::string ErrorOf(const std::string& text) {
        try {
            TileLibrary fresh(palette);
            fresh.Parse(text, "t.tiles");
            for (const std::string& name : fresh.Names())
                fresh.Resolve(name);
        } catch (const BakeError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(TileLibraryTest, DerivedTilesApplyTransformsInOrderThenTheOverlay) {
    // One red pixel in the top-left corner, one green pixel next to it, so every transform moves them
    // somewhere distinct.
    library.Parse("tile base kind collision\n" + Grid('0', {{{0, 0}, '1'}, {{1, 0}, '2'}}) +
                      "\n"
                      "tile fx from base flipx\n"
                      "tile fy from base flipy\n"
                      "tile r from base rot90\n"
                      "tile rc from base recolor 1>3\n"
                      "tile ramp from base recolor warm>cool\n"
                      "tile chain from fx rot90\n"
                      "tile o from base over\n" +
                      Grid('.', {{{5, 6}, '3'}}),
                  "t.tiles");
    // Pixels are ((column, row), palette character) on a background of '0'. A quarter turn sends
    // (x, y) to (15 - y, x), so in "chain" the red pixel goes from (0, 0) to (15, 0) by the flip,
    // then to (15, 15). In "ramp", '1' becomes '2' and '2' becomes '3' in one pass; a replaced
    // pixel is not replaced again.
    struct Case {
        const char* tile;
        std::vector<std::pair<std::pair<int, int>, char>> pixels;
    };
    const Case cases[] = {
        {"base", {{{0, 0}, '1'}, {{1, 0}, '2'}}},
        {"fx", {{{15, 0}, '1'}, {{14, 0}, '2'}}},
        {"fy", {{{0, 15}, '1'}, {{1, 15}, '2'}}},
        {"r", {{{15, 0}, '1'}, {{15, 1}, '2'}}},  // a quarter turn clockwise
        {"rc", {{{0, 0}, '3'}, {{1, 0}, '2'}}},
        {"ramp", {{{0, 0}, '2'}, {{1, 0}, '3'}}},
        {"chain", {{{15, 15}, '1'}, {{15, 14}, '2'}}},
        {"o", {{{0, 0}, '1'}, {{1, 0}, '2'}, {{5, 6}, '3'}}},
    };
    for (const Case& c : cases) {
        TileGrid expected;
        std::string text = Grid('0', c.pixels);
        // Each text row is 16 characters and a newline, so row 2 starts at index 34.
        for (int row = 0; row < kTileSize; ++row)
            expected[row] = text.substr(row * (kTileSize + 1), kTileSize);
        EXPECT_EQ(library.Resolve(c.tile), expected) << c.tile;
    }
    EXPECT_EQ(library.Kind("base"), "collision");
    // The kind is not inherited: fx is made from a collision tile but has none of its own.
    EXPECT_EQ(library.Kind("fx"), "");
}

TEST_F(TileLibraryTest, BadSourcesNameFileAndLine) {
    const std::string good = Grid('0');
    std::string wrongChar = good;
    wrongChar[3 * (kTileSize + 1) + 7] = 'Z';
    std::string shortRow = good;
    shortRow.erase(2 * (kTileSize + 1), 1);
    struct Case {
        std::string text;
        const char* error;
    };
    // In the last case the two bytes of one UTF-8 character replace two zeros, so the row keeps
    // its 16 bytes and the width check has nothing to report.
    const Case cases[] = {
        {"tile a\n" + wrongChar, "t.tiles:5: error: unknown palette character 'Z' in column 8 of tile 'a'"},
        {"tile a\n" + shortRow, "t.tiles:4: error: tile 'a' grid row 3 is 15 characters wide, expected 16"},
        {"tile a\n" + good.substr(0, 10 * (kTileSize + 1)), "t.tiles:12: error: tile 'a' has 10 grid rows"},
        {"tile a\n" + good + "0000000000000000\n", "t.tiles:18: error: tile 'a' has more than 16 grid rows"},
        {"tile a kind wall\n" + good, "t.tiles:1: error: unknown kind 'wall'"},
        {"tile a\n" + good + "\n# again\ntile a\n" + good,
         "t.tiles:20: error: tile 'a' is already defined at t.tiles:1"},
        {"tile a shiny\n" + good, "t.tiles:1: error: unknown word 'shiny'"},
        {"tile a flipx\n" + good, "t.tiles:1: error: tile 'a': transforms need a 'from <tile>'"},
        {"tile a from nothing\n", "t.tiles:1: error: tile 'a' is made from unknown tile 'nothing'"},
        {"tile a from b\ntile b from a flipy\n", "error: tiles are made from each other in a loop"},
        {"tile a from b recolor 1>Z\n", "t.tiles:1: error: recolor uses 'Z', which is not in the palette"},
        {"tile a from b recolor warm>black\n", "t.tiles:1: error: recolor 'warm>black'"},
        {"0000\n", "t.tiles:1: error: expected a 'tile <name>' line"},
        {"tile floor-a\n" + good, "t.tiles:1: error: tile name 'floor-a': use letters, digits and '_' only"},
        {"tile a\n\xc3\xa9" + good.substr(2),
         "t.tiles:2: error: a character outside ASCII in column 1 of tile 'a'"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.text);
        // Matches a part of the message, so an entry may leave out the file name or the end of the
        // text.
        EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nwanted: " << c.error;
    }
}

}  // namespace
}  // namespace mh::artbake
