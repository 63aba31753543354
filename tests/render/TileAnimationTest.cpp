// Tile animations as the Tiled tileset writes them: the game's flames flicker, and a damaged animation is
// said and leaves its tile still, with the rest of the tileset loaded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/tiles/TiledTileset.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using TileAnimationTest = test::WorldTest;

TEST_F(TileAnimationTest, TheTorchesAndCandlesOfTheDungeonFlicker) {
    const TiledTileset* set = Assets::Load<TiledTileset>("tilesets/dungeon.tsj");
    ASSERT_NE(set, nullptr);
    for (const char* name : {"torch", "candles"}) {
        SCOPED_TRACE(name);
        const Tile* tile = set->TileAt(set->FindTile(name));
        ASSERT_NE(tile, nullptr);
        ASSERT_GE(tile->animation.size(), 2u);
        // It starts on its own picture, and every frame is a picture of the same sheet.
        EXPECT_EQ(tile->animation.front().rect, tile->rect);
        for (const TileFrame& frame : tile->animation) {
            EXPECT_GT(frame.duration, 0.05f);
            EXPECT_LT(frame.duration, 0.5f);
        }
        // A flicker, not a slide show: the loop is well under a second and shows more than one picture.
        EXPECT_LT(tile->AnimationLength(), 1.f);
        bool changes = false;
        for (const TileFrame& frame : tile->animation)
            changes = changes || !(frame.rect == tile->rect);
        EXPECT_TRUE(changes);
    }
    EXPECT_TRUE(set->TileAt(set->FindTile("floor_a"))->animation.empty());
    EXPECT_THAT(log.Texts(LogLevel::Error), testing::IsEmpty());
}

TEST_F(TileAnimationTest, ADamagedAnimationIsSaidAndTheTileStaysStill) {
    struct Case {
        const char* name;
        std::string animation;
        std::string said;
    } cases[] = {
        {"not a list", R"({"tileid": 1})", "expected a list of frames"},
        {"a frame outside the sheet", R"([{"tileid": 0, "duration": 100}, {"tileid": 9, "duration": 100}])",
         "frame 1 needs a tileid of a tile of the sheet"},
        {"no duration", R"([{"tileid": 1}])", "frame 0 needs a duration of more than 0 milliseconds"},
        {"a frame of no time", R"([{"tileid": 1, "duration": 0}])",
         "frame 0 needs a duration of more than 0 milliseconds"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = "tilesets/bad" + std::to_string(n++) + ".tsj";
        WriteAsset(path, R"({"tilewidth": 16, "tileheight": 16, "tilecount": 4, "columns": 2,
                             "image": "bad.png", "imageheight": 32,
                             "tiles": [{"id": 2, "animation": )" +
                             c.animation + R"(},
                                       {"id": 3, "properties": [{"name": "kind", "type": "string",
                                                                 "value": "collision"}]}]})");
        log.Clear();
        const TiledTileset* set = Assets::Load<TiledTileset>(path);
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->TileAt(2)->animation.empty());
        EXPECT_EQ(set->KindOf(3), TileKind::collision) << "the rest of the tileset is read";
        EXPECT_TRUE(log.Contains(LogLevel::Error, path + ": tile 2: animation: " + c.said));
    }
}

}  // namespace
}  // namespace mh
