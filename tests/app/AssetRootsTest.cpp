#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/GameTypes.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using Roots = std::vector<std::filesystem::path>;

// The bakers' output lives in the build tree, after the authored sources; a content folder of one's own
// still finds it, unless it brings a baked folder of its own.
TEST(AssetRoots, BakedOutputFollowsTheContentUnlessTheContentBakesItsOwn) {
    LogCapture log;  // a folder of one's own has no layer matrix
    test::TempDir bare, baking;
    std::filesystem::create_directories(baking.path() / "baked");
    const std::filesystem::path source = MURKHOLD_SOURCE_ASSETS, baked = MURKHOLD_BAKED_ASSETS;
    struct Case {
        const char* what;
        std::filesystem::path option;
        Roots roots;
    } cases[] = {
        {"the build's own", {}, {source, baked}},
        {"a folder without baked/", bare.path(), {bare.path(), baked}},
        {"a folder with baked/", baking.path(), {baking.path()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigureAssetRoots(c.option);
        EXPECT_EQ(Assets::Roots(), c.roots);
    }

    // Baked paths, and a tileset's relative picture path, land in the build tree.
    ConfigureAssetRoots();
    EXPECT_EQ(Assets::Resolve("baked/tilesets/dungeon.png"), baked / "baked/tilesets/dungeon.png");
    EXPECT_EQ(Assets::Resolve("tilesets/dungeon.tsj"), source / "tilesets/dungeon.tsj");
}

}  // namespace
}  // namespace mh
