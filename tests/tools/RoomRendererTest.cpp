#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ArtFixtures.h"
#include "support/TestWorld.h"
#include "tools/artbaker/ArtBake.h"
#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/RoomRenderer.h"

namespace mh::artbake {
namespace {

using test::Grid;

constexpr uint32_t kH = 0x80000000u, kV = 0x40000000u, kD = 0x20000000u;

// A two-tile tileset: "mark" is black with one red pixel at (1, 0); "cover" is solid green.
class RoomRendererTest : public ::testing::Test {
protected:
    RoomRendererTest() {
        dir.Write("art/palette.txt", test::kPalette);
        dir.Write("art/t.tiles", "tile mark\n" + Grid('0', {{{1, 0}, '1'}}) + "\ntile cover\n" + Grid('2'));
        dir.Write("art/t.sheet",
                  "name t\npalette palette.txt\ncolumns 2\nimage ../baked/t.png\ntileset ../tilesets/t.tsj\n"
                  "source t.tiles\ntiles\nmark\ncover\n");
        std::ostringstream out, err;
        EXPECT_EQ(
            RunArtBake({"murkhold-artbake", (dir.path() / "art/t.sheet").string(), "--write-tsj"}, out, err),
            2);  // no command word: the usage
        EXPECT_EQ(
            RunArtBake({"murkhold-artbake", "bake", (dir.path() / "art/t.sheet").string(), "--write-tsj"},
                       out, err),
            0)
            << err.str();
    }

    // A map one row high; layers maps a tag to its gids.
    std::filesystem::path WriteMap(const std::vector<std::pair<std::string, std::vector<uint32_t>>>& layers) {
        nlohmann::json map = {{"width", layers.front().second.size()},
                              {"height", 1},
                              {"tilewidth", 16},
                              {"tileheight", 16},
                              {"tilesets", {{{"firstgid", 1}, {"source", "../tilesets/t.tsj"}}}},
                              {"layers", nlohmann::json::array()}};
        for (const auto& [tag, gids] : layers) {
            map["layers"].push_back(
                {{"type", "tilelayer"},
                 {"name", tag},
                 {"data", gids},
                 {"properties", {{{"name", "tag"}, {"type", "string"}, {"value", tag}}}}});
        }
        return dir.Write("rooms/r.tmj", map.dump());
    }

    mh::test::TempDir dir;
    const Palette palette = Palette::Parse(test::kPalette, "p");
};

TEST_F(RoomRendererTest, FlipBitsOrientTheTileAsTiledDoes) {
    const Image image =
        RenderRoom(WriteMap({{"groundTilemap", {1, 1 | kH, 1 | kV, 1 | kD, 1 | kH | kD}}}), {});
    ASSERT_EQ(image.width(), 5 * 16);
    // Where the red pixel of "mark" lands in each cell; diagonal plus horizontal is a quarter turn clockwise.
    const std::pair<int, int> expected[] = {{1, 0}, {14, 0}, {1, 15}, {0, 1}, {15, 1}};
    for (int cell = 0; cell < 5; ++cell) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool red = expected[cell] == std::make_pair(x, y);
                ASSERT_EQ(image.At(cell * 16 + x, y), palette.Colour(red ? '1' : '0'))
                    << "cell " << cell << " pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(RoomRendererTest, LayersStackInPlayOrderAndTheCollisionLayerShowsOnlyOnRequest) {
    const auto map = WriteMap({{"frontTilemap", {0, 2, 0}},
                               {"groundTilemap", {1, 1, 0}},
                               {"collisionTilemap", {2, 0, 0}},
                               {"minimapTilemap", {0, 0, 2}},
                               {"untagged", {2, 2, 2}}});
    const Rgba green = palette.Colour('2');
    const Image play = RenderRoom(map, {});
    EXPECT_EQ(play.At(1, 1), palette.Colour('0'));  // ground only: collision is never drawn in play
    EXPECT_EQ(play.At(16 + 1, 0), green);           // front over ground
    EXPECT_NE(play.At(32 + 1, 1), green);           // the minimap and untagged layers stay out

    const Image debug = RenderRoom(map, {1, true, false});
    EXPECT_GT(debug.At(1, 1).g, 0);
    EXPECT_LT(debug.At(1, 1).g, 255);  // half-transparent over the ground

    const Image minimap = RenderRoom(map, {2, false, true});
    EXPECT_EQ(minimap.width(), 3 * 32);
    EXPECT_EQ(minimap.At(64 + 5, 5), green);
    EXPECT_NE(minimap.At(5, 5), palette.Colour('0'));
}

TEST_F(RoomRendererTest, GidsOutsideTheTilesetAreReported) {
    const auto map = WriteMap({{"groundTilemap", {1, 7}}});
    try {
        RenderRoom(map, {});
        FAIL() << "no error";
    } catch (const BakeError& e) {
        EXPECT_NE(
            std::string(e.what()).find("r.tmj: error: layer 'groundTilemap' row 0 column 1 holds gid 7"),
            std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace mh::artbake

namespace mh::artbake {
namespace {

// Every committed room map, and the sample room of the art folder, draws with the dungeon tileset: each gid
// is a tile of it and the layers are whole.
TEST(CommittedRooms, EveryRoomMapDrawsWithItsTilesets) {
    const std::filesystem::path assets = MURKHOLD_SOURCE_ASSETS;
    std::vector<std::filesystem::path> maps = {assets / "art/preview/sample_room.tmj"};
    if (std::filesystem::is_directory(assets / "rooms")) {
        for (const auto& entry : std::filesystem::directory_iterator(assets / "rooms")) {
            if (entry.path().extension() == ".tmj") maps.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& map : maps) {
        try {
            const Image picture = RenderRoom(map, {1, true, false, {assets, MURKHOLD_BAKED_ASSETS}});
            EXPECT_GT(picture.width(), 0) << map;
        } catch (const BakeError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

}  // namespace
}  // namespace mh::artbake
