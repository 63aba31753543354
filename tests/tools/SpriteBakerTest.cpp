/*
 * Tests tiles of free size and the sprite sheets made from them. SpriteTilesTest works in memory:
 * a TileLibrary parses source text, and the resolved grids or the error messages are compared with
 * expected ones. SpriteSheetTest goes through the bake command in a scratch folder, where one run
 * writes a picture and a JSON file per tile, and a later run with --check-sprites compares those
 * files with a new bake. Sheets that have a tileset are held to the stricter layout of equal 16x16
 * cells.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ArtFixtures.h"
#include "support/TestWorld.h"
#include "tools/artbaker/ArtBake.h"
#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/SheetBaker.h"
#include "tools/artbaker/SpriteAssets.h"
#include "tools/artbaker/TextFile.h"
#include "tools/artbaker/TileLibrary.h"

namespace mh::artbake {

// Grids print as their rows, so a failed comparison shows the picture.
void PrintTo(const PixelGrid& grid, std::ostream* out) {
    // gtest finds PrintTo by argument-dependent lookup, which would miss it inside the anonymous
    // namespace below. The newline before each row starts the picture on a line of its own.
    for (const std::string& row : grid.rows)
        *out << "\n" << row;
}

namespace {

// A 2x3 picture with every pixel distinct, so each transform lands it somewhere recognisable.
constexpr const char* kTall =
    "tile tall size 2x3\n"
    "01\n"
    "2.\n"
    ".3\n";

class SpriteTilesTest : public ::testing::Test {
protected:
    Palette palette = Palette::Parse(test::kPalette, "pal.txt");

    // Returns the first BakeError raised by text, or a placeholder that matches no expected error,
    // so that a case which wrongly succeeds fails with a readable message.
    std::string ErrorOf(const std::string& text) {
        try {
            TileLibrary library(palette);
            library.Parse(text, "t.tiles");
            // Resolving every tile after parsing brings out an error whichever of the two steps
            // raises it.
            for (const std::string& name : library.Names())
                library.ResolvePixels(name);
        } catch (const BakeError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// Builds the expected grid from its rows. The width is taken from the first row, so there must be
// at least one.
PixelGrid Pixels(std::vector<std::string> rows) {
    PixelGrid grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    grid.rows = std::move(rows);
    return grid;
}

TEST_F(SpriteTilesTest, TilesOfAnySizeTransformPasteAndShift) {
    // One library holds all the tiles, so the later ones also show that derived tiles can build on
    // each other: "clipped" pastes "turned", itself made from "tall".
    TileLibrary library(palette);
    library.Parse(std::string(kTall) +
                      "\n"
                      "tile turned from tall rot90\n"
                      "tile mirrored from tall flipx\n"
                      "tile moved from tall shift 1 -1\n"
                      "tile canvas size 4x4 blank paste tall 1 1 paste tall 3 -1\n"
                      "tile covered from tall over\n"
                      "..\n"
                      ".1\n"
                      "2.\n"
                      "tile clipped from tall paste turned -1 1\n",
                  "t.tiles");
    struct Case {
        const char* tile;
        std::vector<std::string> rows;
    };
    // In "moved", shift 1 -1 goes right and up: the '2' at (0, 1) lands on (1, 0) and the '3'
    // falls off the right edge. In "canvas", the paste at (3, -1) leaves only the '2' of the
    // second row, at (3, 0). In "covered", a '.' of the overlaid grid lets the base show through.
    // In "clipped", "turned" starts one column left of the base, so its rows ".20" and "3.1" put
    // "20" and ".1" on the lower two.
    const Case cases[] = {
        {"tall", {"01", "2.", ".3"}},
        {"turned", {".20", "3.1"}},  // a quarter turn clockwise: 3 wide, 2 tall
        {"mirrored", {"10", ".2", "3."}},
        {"moved", {".2", "..", ".."}},  // the top row leaves the picture, the left column is new
        {"canvas", {"...2", ".01.", ".2..", "..3."}},
        {"covered", {"01", "21", "23"}},
        {"clipped", {"01", "20", ".1"}},  // only what falls inside the base is kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.ResolvePixels(c.tile), Pixels(c.rows)) << c.tile;

    // The 16x16 view of the library keeps working for standard tiles and refuses others by name.
    try {
        // Resolve must throw here; the message points at the line that declares the tile.
        library.Resolve("tall");
        ADD_FAILURE() << "a 2x3 tile resolved as 16x16";
    } catch (const BakeError& e) {
        EXPECT_NE(std::string(e.what()).find("t.tiles:1: error: tile 'tall' is 2x3, expected 16x16"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SpriteTilesTest, BadSizesPastesAndShiftsNameTheirLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"tile a size 0x4\n", "t.tiles:1: error: 'size' needs a width and height from 1 to 256"},
        {"tile a size 16\n", "t.tiles:1: error: 'size' needs a width and height"},
        {"tile a size 2x2\n01\n0\n",
         "t.tiles:3: error: tile 'a' grid row 2 is 1 characters wide, expected 2"},
        {"tile a size 2x3\n01\n01\n", "t.tiles:4: error: tile 'a' has 2 grid rows, expected 3"},
        {std::string(kTall) + "tile a from tall size 2x3\n",
         "t.tiles:5: error: tile 'a': a tile made from another takes its size from it"},
        {std::string(kTall) + "tile a from tall blank\n", "t.tiles:5: error: tile 'a': 'blank' and 'from'"},
        {"tile a size 2x2 blank over\n..\n..\n", "t.tiles:1: error: tile 'a': a blank tile has no grid"},
        {"tile a paste tall\n", "t.tiles:1: error: tile 'a': transforms need a 'from <tile>' or 'blank'"},
        {"tile a blank paste nothing\n", "t.tiles:1: error: tile 'a' pastes unknown tile 'nothing'"},
        {"tile a blank paste\n", "t.tiles:1: error: 'paste' needs a tile name"},
        {std::string(kTall) + "tile a from tall shift 1\n",
         "t.tiles:5: error: 'shift' needs two whole numbers"},
        {"tile a blank paste b\ntile b from a flipx\n", "error: tiles are made from each other in a loop"},
        {"tile a blank paste a\n", "error: tiles are made from each other in a loop: a -> a"},
        {std::string(kTall) + "tile a from tall over\n..\n..\n",
         "t.tiles:5: error: tile 'a': its grid has 2 rows of 2, the picture it lays over is 2x3"},
        {std::string(kTall) + "tile a from tall size 2x2 over\n..\n..\n",
         "t.tiles:5: error: tile 'a': its grid is 2x2, the picture it lays over is 2x3"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.text);
        // Searches the whole message, because the expected text of the loop errors leaves out
        // whatever stands before "error:".
        EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nwanted: " << c.error;
    }
}

// A sprite sheet of mixed sizes in a scratch assets folder: art/ holds the sources, the sprites go to
// sprites/, the picture to baked/sprites/.
class SpriteSheetTest : public test::BakerCommandTest {
protected:
    // "wide" is transparent except for the square in its lower right, from (16, 8) to (31, 23).
    // "dot" is an 8x8 window into the middle of the square, so it is solid.
    SpriteSheetTest() {
        dir.Write("art/palette.txt", test::kPalette);
        dir.Write("art/s.tiles", "tile square\n" + test::Grid('1') +
                                     "\ntile wide size 32x24 blank paste square 16 8\n" +
                                     "\ntile dot size 8x8 blank paste square -4 -4\n");
        // The sheet lists "square2", which the sources do not define yet: a test that needs a
        // successful bake has to add the tile or cut that line.
        dir.Write("art/s.sheet", kSheet);
    }

    // Reads the sprite's file anew on each call, so it shows what the latest bake or edit left.
    // The folder "s" below sprites/ carries the sheet's name.
    nlohmann::json Sprite(const char* name) const {
        return nlohmann::json::parse(ReadTextFile(Path("sprites/s") / (std::string(name) + ".json")));
    }

    // Two columns: "square" and "wide" share the first row, "-" starts the second with "dot", and the
    // tests that add "square2" put it beside the dot.
    static constexpr const char* kSheet =
        "name s\npalette palette.txt\ncolumns 2\nimage ../baked/sprites/s.png\nsource s.tiles\n"
        "tiles\nsquare\nwide\n-\ndot\nsquare2\n";
};

TEST_F(SpriteSheetTest, RowsAreAsTallAsTheirTallestTileAndRectsCountFromTheBottom) {
    // Appends to the sources the constructor wrote, giving the sheet's last entry a tile.
    dir.Write("art/s.tiles", ReadTextFile(Path("art/s.tiles")) + "\ntile square2 from square\n");
    ASSERT_EQ(Run({"bake", Path("art/s.sheet").string(), "--write-sprites", Path("sprites").string()}), 0)
        << err.str();
    const Image image = Image::LoadPng(Path("baked/sprites/s.png"));
    ASSERT_EQ(image.width(), 48);        // the widest row: 16 + 32
    ASSERT_EQ(image.height(), 24 + 16);  // the first row as tall as "wide", the second as "square2"
    const Palette palette = Palette::Parse(test::kPalette, "p");
    EXPECT_EQ(image.At(0, 0), palette.Colour('1'));        // square at the top-left
    // "wide" starts at x = 16, right after the square, and its own opaque part starts 16 further
    // on.
    EXPECT_EQ(image.At(16 + 16, 8), palette.Colour('1'));  // wide, with the square pasted at (16, 8)
    EXPECT_EQ(image.At(16, 0), Rgba{});
    EXPECT_EQ(image.At(7, 24 + 7), palette.Colour('1'));  // dot: all of it covered by the square
    EXPECT_EQ(image.At(0, 24 + 8), Rgba{}) << "below the dot, in the row made as tall as square2";

    struct Case {
        const char* sprite;
        nlohmann::json rect;
    };
    // The y of a rect is the sheet height less the tile's top and its height: "wide" gives 40 - 0
    // - 24 = 16, "square2" gives 40 - 24 - 16 = 0. Tiles are packed by their own widths, so
    // "square2" starts at x = 8, right after the dot, not below "wide".
    const Case cases[] = {
        {"square", {0, 40 - 16, 16, 16}},
        {"wide", {16, 40 - 24, 32, 24}},
        {"dot", {0, 40 - 24 - 8, 8, 8}},
        {"square2", {8, 40 - 24 - 16, 16, 16}},
    };
    for (const Case& c : cases) {
        const nlohmann::json sprite = Sprite(c.sprite);
        EXPECT_EQ(sprite["rect"], c.rect) << c.sprite;
        EXPECT_EQ(sprite["texture"], "baked/sprites/s.png");
        EXPECT_EQ(sprite["pivot"], nlohmann::json({0.5, 0.5}));
        EXPECT_EQ(sprite["pixelsPerUnit"], 16);
    }
    // Compares the raw text, so the layout of the file is fixed too: two-space indent, short
    // arrays on one line and a newline at the end.
    EXPECT_EQ(
        ReadTextFile(Path("sprites/s/dot.json")),
        "{\n  \"texture\": \"baked/sprites/s.png\",\n  \"rect\": [0, 8, 8, 8],\n  \"pivot\": [0.5, 0.5],\n"
        "  \"pixelsPerUnit\": 16\n}\n");

    // The preview keeps every tile in its place, a two-pixel gap before each row and column.
    ASSERT_EQ(Run({"preview-sheet", Path("art/s.sheet").string(), Path("p.png").string()}), 0) << err.str();
    const Image preview = Image::LoadPng(Path("p.png"));
    // Two columns have three gaps around them, as do two rows: 6 more pixels each way.
    EXPECT_EQ(preview.width(), 48 + 3 * 2);
    EXPECT_EQ(preview.height(), 40 + 3 * 2);
    // Left gap, the square, a second gap, then 16 pixels into "wide"; downwards, the top gap and 8
    // pixels.
    EXPECT_EQ(preview.At(2 + 16 + 2 + 16, 2 + 8), palette.Colour('1'));
}

TEST_F(SpriteSheetTest, CheckingFindsStaleSpritesAndRewritingKeepsHandAddedFields) {
    const std::string sheet = Path("art/s.sheet").string(), sprites = Path("sprites").string();
    // Cuts the undefined "square2" off the end. The second row is then only as tall as the dot, so
    // the sheet is 32 high.
    dir.Write("art/s.sheet", std::string(kSheet).substr(0, std::string(kSheet).rfind("square2")));
    ASSERT_EQ(Run({"bake", sheet, "--write-sprites", sprites}), 0) << err.str();
    // Files just written must pass the check, or the failures below would prove nothing.
    EXPECT_EQ(Run({"bake", sheet, "--check-sprites", sprites}), 0) << err.str();

    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string error;  // after the scratch folder
    };
    const Case cases[] = {
        {"a moved rect",
         [&] {
             // Only x is changed. The y stays 8, from 32 - 0 - 24 in this shorter sheet.
             nlohmann::json moved = Sprite("wide");
             moved["rect"][0] = 0;
             dir.Write("sprites/s/wide.json", moved.dump());
         },
         "/sprites/s/wide.json: error: rect is [0,8,32,24], the baked sheet has [16,8,32,24] (run "
         "'murkhold-artbake bake "},
        {"a missing file", [&] { std::filesystem::remove(Path("sprites/s/dot.json")); },
         "/sprites/s/dot.json: error: missing"},
        {"a file of no tile", [&] { dir.Write("sprites/s/gone.json", "{}"); },
         "/sprites/s/gone.json: error: no tile of the sheet has this name"},
    };
    for (const Case& c : cases) {
        // Writing first mends what the previous case spoiled, so each check meets a single fault.
        // Nothing mends the last case, so gone.json is still there for the rewrite after the loop
        // to drop.
        ASSERT_EQ(Run({"bake", sheet, "--write-sprites", sprites}), 0) << err.str();
        c.spoil();
        EXPECT_EQ(Run({"bake", sheet, "--check-sprites", sprites}), 1) << c.what;
        EXPECT_EQ(err.str().find(dir.path().string() + c.error), 0u) << err.str() << "\nwanted: " << c.error;
    }

    // Rewriting mends all of it, keeps what someone added by hand and drops the file of no tile.
    nlohmann::json shaped = Sprite("wide");
    // Spoils a generated field and adds a foreign one to the same file: the rewrite must restore
    // the first and keep the second.
    shaped["rect"] = {1, 2, 3, 4};
    shaped["physicsShape"] = nlohmann::json::array({{-8, -8}, {8, -8}, {0, 8}});
    dir.Write("sprites/s/wide.json", shaped.dump());
    ASSERT_EQ(Run({"bake", sheet, "--write-sprites", sprites}), 0) << err.str();
    EXPECT_EQ(Run({"bake", sheet, "--check-sprites", sprites}), 0) << err.str();
    EXPECT_EQ(Sprite("wide")["physicsShape"], shaped["physicsShape"]);
    EXPECT_EQ(Sprite("wide")["rect"], nlohmann::json({16, 8, 32, 24}));
    EXPECT_FALSE(std::filesystem::exists(Path("sprites/s/gone.json")));

    // Writing and checking in one run is refused with status 2, unlike the 1 of a failed bake.
    EXPECT_EQ(Run({"bake", sheet, "--write-sprites", sprites, "--check-sprites", sprites}), 2);
    // The texture path is relative to the folder above the sprites: a picture outside it cannot be named.
    EXPECT_EQ(Run({"bake", sheet, "--write-sprites", Path("art/deeper/sprites").string()}), 1);
    // The folder above those sprites is art/deeper, while the picture goes to baked/, beside art.
    EXPECT_NE(err.str().find("is outside the asset folder"), std::string::npos) << err.str();
}

TEST_F(SpriteSheetTest, ATilesetSheetStaysAPlainGridOfStandardTiles) {
    const std::string tileset = "tileset ../tilesets/s.tsj\n";
    std::string withTileset = kSheet;
    withTileset.insert(withTileset.find("source"), tileset);
    dir.Write("art/s.sheet", withTileset);
    EXPECT_EQ(Run({"bake", Path("art/s.sheet").string(), "--write-tsj"}), 1);
    // The "-" is reported although the oversized "wide" stands before it, so the second fault
    // shows only once the first is gone.
    EXPECT_NE(err.str().find("s.sheet:10: error: a sheet with a tileset is a plain grid: no '-' rows"),
              std::string::npos)
        << err.str();

    // Without the "-" the sizes are looked at, and "wide" is now the first tile that does not fit.
    withTileset.replace(withTileset.find("-\n"), 2, "");
    dir.Write("art/s.sheet", withTileset);
    EXPECT_EQ(Run({"bake", Path("art/s.sheet").string(), "--write-tsj"}), 1);
    EXPECT_NE(
        err.str().find("s.sheet:9: error: tile 'wide' is 32x24: a sheet with a tileset takes 16x16 tiles"),
        std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace mh::artbake
