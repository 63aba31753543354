/*
 * Runs the bake command over small sheets in scratch folders and checks the picture, the tileset,
 * the error lines and the exit status. SheetBakerTest writes one palette, one tile source and one
 * sheet; each test bakes them, often after changing a file, and reads the results back. A bake
 * with --write-tsj writes the tileset, while a plain bake compares against the one on disk and
 * fails when they differ. The last test applies the same comparison to the real dungeon sheet,
 * without the command line.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ArtFixtures.h"
#include "support/TestWorld.h"
#include "tools/artbaker/ArtBake.h"
#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/SheetBaker.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

using test::Grid;

constexpr const char* kSheet =
    "name tiny\n"
    "palette palette.txt\n"
    "columns 2\n"
    "image ../baked/tiny.png\n"
    "tileset ../tilesets/tiny.tsj\n"
    "source a.tiles\n"
    "tiles\n"
    "stripes\n"
    "wall\n"
    "stripes_flipped\n";

// A sheet of three tiles (two columns, so one cell stays empty) in a scratch copy of an assets folder.
class SheetBakerTest : public test::BakerCommandTest {
protected:
    SheetBakerTest() { WriteSources(dir); }

    // Takes the folder as a parameter so that tests can fill a second, independent one with
    // identical sources.
    static void WriteSources(const mh::test::TempDir& where) {
        std::string stripes;
        // Each row is one colour, cycling 0, 1, 2, 3 downwards. Row 0 is '0' and row 15 is '3', so
        // a vertical flip changes every row.
        for (int row = 0; row < kTileSize; ++row)
            stripes += std::string(kTileSize, "0123"[row % 4]) + "\n";
        where.Write("art/palette.txt", test::kPalette);
        where.Write("art/a.tiles", "tile stripes\n" + stripes + "\ntile wall kind collision\n" +
                                       Grid('.', {{{3, 4}, '1'}}) +
                                       "\ntile stripes_flipped from stripes flipy\n");
        where.Write("art/tiny.sheet", kSheet);
    }
};

TEST_F(SheetBakerTest, BakedPixelsAreThePaletteColoursOfTheGrids) {
    ASSERT_EQ(Run({"bake", Path("art/tiny.sheet").string(), "--write-tsj"}), 0) << err.str();
    const Image image = Image::LoadPng(Path("baked/tiny.png"));
    ASSERT_EQ(image.width(), 2 * kTileSize);
    ASSERT_EQ(image.height(), 2 * kTileSize);
    const Palette palette = Palette::Parse(test::kPalette, "palette.txt");
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            ASSERT_EQ(image.At(x, y), palette.Colour("0123"[y % 4])) << x << "," << y;
            // The flipped tile is third in the list and so starts the second sheet row. Its top
            // row shows source row 15, which is '3', since 15 % 4 = 3.
            ASSERT_EQ(image.At(x, kTileSize + y), palette.Colour("0123"[(kTileSize - 1 - y) % 4]));
            // "wall" is transparent but for its one red pixel at (3, 4).
            ASSERT_EQ(image.At(kTileSize + x, y), (x == 3 && y == 4 ? palette.Colour('1') : Rgba{}));
            ASSERT_EQ(image.At(kTileSize + x, kTileSize + y), Rgba{}) << "the unused cell stays transparent";
        }
    }
}

TEST_F(SheetBakerTest, TheTilesetDescribesTheSheetAndGoesStaleWhenTheSheetChanges) {
    ASSERT_EQ(Run({"bake", Path("art/tiny.sheet").string(), "--write-tsj"}), 0) << err.str();
    const nlohmann::json tsj = nlohmann::json::parse(ReadTextFile(Path("tilesets/tiny.tsj")));
    EXPECT_EQ(tsj["image"], "../baked/tiny.png");
    EXPECT_EQ(tsj["columns"], 2);
    // The count covers cells, not listed tiles: two columns by two rows is 4, though only three
    // tiles have entries below.
    EXPECT_EQ(tsj["tilecount"], 4);
    EXPECT_EQ(tsj["imagewidth"], 32);
    EXPECT_EQ(tsj["imageheight"], 32);
    ASSERT_EQ(tsj["tiles"].size(), 3u);
    // "wall" declares a kind, which comes first in its properties. "stripes_flipped" has none, so
    // its first property is its name.
    EXPECT_EQ(tsj["tiles"][1]["properties"][0],
              (nlohmann::json{{"name", "kind"}, {"type", "string"}, {"value", "collision"}}));
    EXPECT_EQ(tsj["tiles"][2]["properties"][0]["value"], "stripes_flipped");

    // A plain bake checks the committed tileset and passes while it matches.
    EXPECT_EQ(Run({"bake", Path("art/tiny.sheet").string()}), 0) << err.str();

    // Two more tiles need a third sheet row, so the committed tileset is stale.
    dir.Write("art/b.tiles", "tile wall_copy from wall\n\ntile wall_copy2 from wall\n");
    // Inserts the second source just ahead of the "tiles" line. The newline at the front of the
    // search text keeps it from matching the end of "a.tiles", and the + 1 steps past that
    // newline.
    dir.Write("art/tiny.sheet",
              std::string(kSheet).replace(std::string(kSheet).find("\ntiles\n") + 1, 0, "source b.tiles\n") +
                  "wall_copy\nwall_copy2\n");
    // Five tiles in two columns take three rows, hence 6 cells against the 4 in the file. Without
    // --write-tsj the bake reports this and leaves the mending to the next write.
    EXPECT_EQ(Run({"bake", Path("art/tiny.sheet").string()}), 1);
    EXPECT_NE(err.str().find("tiny.tsj: error: tilecount is 4, the baked sheet has 6"), std::string::npos)
        << err.str();

    // Rewriting keeps what the Tiled editor added: fields, and tile properties other than name and kind.
    nlohmann::json edited = nlohmann::json::parse(ReadTextFile(Path("tilesets/tiny.tsj")));
    // The edits go into the stale tileset, so the rewrite has to update the count and keep the
    // additions in the same run.
    edited["wangsets"] = nlohmann::json::array();
    edited["tiles"][0]["properties"].push_back(
        {{"name", "footstep"}, {"type", "string"}, {"value", "stone"}});
    dir.Write("tilesets/tiny.tsj", edited.dump());
    ASSERT_EQ(Run({"bake", Path("art/tiny.sheet").string(), "--write-tsj"}), 0) << err.str();
    const nlohmann::json rewritten = nlohmann::json::parse(ReadTextFile(Path("tilesets/tiny.tsj")));
    EXPECT_EQ(rewritten["tilecount"], 6);
    EXPECT_TRUE(rewritten.contains("wangsets"));
    // The added property was appended after the name but comes out ahead of it, so the order in
    // the file is not the order of insertion.
    EXPECT_EQ(rewritten["tiles"][0]["properties"][0]["value"], "stone");
    EXPECT_EQ(rewritten["tiles"][0]["properties"][1]["value"], "stripes");
    EXPECT_EQ(rewritten["tiles"].size(), 5u);

    // A changed kind is caught too, and names the tile.
    edited = rewritten;
    // Property 0 of tile 1 is the kind of "wall". Only the value differs from the freshly written
    // tileset, so the tile count cannot be what fails.
    edited["tiles"][1]["properties"][0]["value"] = "minimapWall";
    dir.Write("tilesets/tiny.tsj", edited.dump());
    EXPECT_EQ(Run({"bake", Path("art/tiny.sheet").string()}), 1);
    EXPECT_NE(err.str().find("tile 1 has kind 'minimapWall', the sheet says 'collision'"), std::string::npos)
        << err.str();
}

TEST_F(SheetBakerTest, SameSourcesGiveTheSameBytes) {
    // A second folder has a different path, so any path leaking into the picture or the tileset
    // would break the comparisons.
    mh::test::TempDir other;
    WriteSources(other);
    ASSERT_EQ(Run({"bake", Path("art/tiny.sheet").string(), "--write-tsj"}), 0) << err.str();
    ASSERT_EQ(Run({"bake", (other.path() / "art/tiny.sheet").string(), "--write-tsj"}), 0) << err.str();
    const std::vector<uint8_t> first = ReadBinaryFile(Path("baked/tiny.png"));
    // Two empty files would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, ReadBinaryFile(other.path() / "baked/tiny.png"));
    EXPECT_EQ(ReadTextFile(Path("tilesets/tiny.tsj")), ReadTextFile(other.path() / "tilesets/tiny.tsj"));
    // --out sends the picture elsewhere, and the bytes must still be the same as at the sheet's
    // own image path.
    ASSERT_EQ(Run({"bake", Path("art/tiny.sheet").string(), "--out", Path("again.png").string()}), 0);
    EXPECT_EQ(first, ReadBinaryFile(Path("again.png")));
}

TEST_F(SheetBakerTest, BadInputGivesOneErrorLineAndAFailingStatus) {
    struct Case {
        const char* file;
        std::string text;
        std::string error;  // after the scratch folder
    };
    const std::string sheet = kSheet;
    const Case cases[] = {
        {"art/tiny.sheet", std::string(kSheet).replace(sheet.find("a.tiles"), 7, "gone.tiles"),
         "/art/tiny.sheet:6: error: cannot open '"},
        {"art/tiny.sheet", std::string(kSheet).replace(sheet.find("palette.txt"), 11, "nopalette.txt"),
         "/art/tiny.sheet:2: error: cannot open '"},
        {"art/tiny.sheet", sheet + "missing_tile\n",
         "/art/tiny.sheet:11: error: no tile named 'missing_tile'"},
        {"art/tiny.sheet", sheet + "wall\n", "/art/tiny.sheet:11: error: tile 'wall' is listed twice"},
        {"art/tiny.sheet", "name x\ncolumns zero\n", "/art/tiny.sheet:2: error: columns must be a positive"},
        {"art/a.tiles", "tile x\n" + Grid('0', {{{2, 2}, '?'}}),
         "/art/a.tiles:4: error: unknown palette character '?' in column 3 of tile 'x'"},
        {"art/palette.txt", "0 #00000\n", "/art/palette.txt:1: error: bad colour '#00000'"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one broken file from affecting the next.
        mh::test::TempDir fresh;
        WriteSources(fresh);
        fresh.Write(c.file, c.text);
        EXPECT_EQ(Run({"bake", (fresh.path() / "art/tiny.sheet").string()}), 1) << c.error;
        const std::string message = err.str();
        // Position 0 means the message starts with the full path of the file at fault.
        EXPECT_EQ(message.find(fresh.path().string() + c.error), 0u) << message << "\nwanted: " << c.error;
        // One newline in all means one error line, with no follow-up errors.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        // A failed bake must not leave a picture behind.
        EXPECT_FALSE(std::filesystem::exists(fresh.path() / "baked/tiny.png"));
    }
    EXPECT_EQ(Run({"bake", Path("art/none.sheet").string()}), 1);
    // With no sheet to read there is no line to name, so the whole message is compared, without a
    // number after the path.
    EXPECT_EQ(err.str(), Path("art/none.sheet").string() + ": error: cannot open file\n");
}

// The committed dungeon tileset must describe the sheet its sources bake, and the build must have baked
// that very picture.
TEST(DungeonTileset, CommittedTilesetMatchesTheBakedSheet) {
    const std::filesystem::path assets = MURKHOLD_SOURCE_ASSETS;
    const SheetDescription sheet = SheetDescription::Load(assets / "art/dungeon.sheet");
    // Bakes in memory from the sources, to be held against both the committed tileset and the
    // picture the build wrote.
    const BakedSheet baked = BakeSheet(sheet);
    EXPECT_NO_THROW(CheckTileset(assets / "tilesets/dungeon.tsj", MakeTileset(sheet, baked), sheet.file));

    const nlohmann::json tsj = nlohmann::json::parse(ReadTextFile(assets / "tilesets/dungeon.tsj"));
    EXPECT_EQ(tsj["image"], "../baked/tilesets/dungeon.png");
    // Holds only if the tileset counts whole rows, unused cells included.
    EXPECT_EQ(tsj["tilecount"].get<int>(),
              tsj["columns"].get<int>() * (tsj["imageheight"].get<int>() / kTileSize));
    const Image onDisk =
        Image::LoadPng(std::filesystem::path(MURKHOLD_BAKED_ASSETS) / "baked/tilesets/dungeon.png");
    EXPECT_EQ(onDisk.width(), tsj["imagewidth"].get<int>());
    EXPECT_EQ(onDisk.height(), tsj["imageheight"].get<int>());
    EXPECT_EQ(onDisk.pixels(), baked.image.pixels()) << "the baked sheet is older than its sources";

    // Each kind the game looks for is on exactly one tile.
    for (std::string_view kind : kKinds) {
        // Counting to exactly 1 catches a kind that no tile has as well as one given twice.
        EXPECT_EQ(std::count_if(baked.tiles.begin(), baked.tiles.end(),
                                [&](const BakedSheet::Tile& tile) { return tile.kind == kind; }),
                  1)
            << kind;
    }
}

}  // namespace
}  // namespace mh::artbake
