/*
 * Bakes the game's sprite sheets in memory and compares the results with the committed sprite
 * files, the baked PNGs and the frame names and sizes that animations rely on. SpriteSheets
 * gathers the sheet descriptions, and SpriteSizes bakes them again into a map from name to size,
 * so the animation test looks at freshly baked tiles rather than files on disk. The last test goes
 * the other way: it bakes nothing and loads a few committed sprites through the runtime's asset
 * database.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/render/Sprite.h"
#include "platform/runtime/Assets.h"
#include "support/TestWorld.h"
#include "tools/artbaker/SheetBaker.h"
#include "tools/artbaker/SpriteAssets.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

// Two roots: sheet descriptions and sprite files are read under kAssets, while the PNG compared
// pixel by pixel comes from kBaked.
const std::filesystem::path kAssets = MURKHOLD_SOURCE_ASSETS;
const std::filesystem::path kBaked = MURKHOLD_BAKED_ASSETS;

// Every sheet of assets/art that is not a Tiled tileset is a sprite sheet.
std::vector<SheetDescription> SpriteSheets() {
    std::vector<SheetDescription> sheets;
    for (const auto& item : std::filesystem::directory_iterator(kAssets / "art")) {
        if (item.path().extension() != ".sheet") continue;
        SheetDescription sheet = SheetDescription::Load(item.path());
        if (sheet.tileset.empty()) sheets.push_back(std::move(sheet));
    }
    // A directory iterator gives entries in no specified order, so sorting keeps the order of
    // bakes and failure messages stable.
    std::sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return sheets;
}

// The size of every sprite of every sheet, by "sheet/name".
std::map<std::string, std::pair<int, int>> SpriteSizes() {
    std::map<std::string, std::pair<int, int>> sizes;
    for (const SheetDescription& sheet : SpriteSheets()) {
        // Looping over a data member of the returned temporary keeps the whole baked sheet alive
        // until the loop ends. Before C++23, an accessor returning a reference would leave it
        // dangling.
        for (const BakedSheet::Tile& tile : BakeSheet(sheet).tiles)
            sizes[sheet.name + "/" + tile.name] = {tile.width, tile.height};
    }
    return sizes;
}

TEST(SpriteSheets, EverySheetBakesAndItsCommittedSpritesMatch) {
    const std::vector<SheetDescription> sheets = SpriteSheets();
    std::set<std::string> names;
    for (const SheetDescription& sheet : sheets)
        names.insert(sheet.name);
    // The match is exact, so adding, renaming or removing a sprite sheet means editing this list
    // too.
    EXPECT_EQ(names, (std::set<std::string>{"characters", "doors", "effects", "enemies", "items", "menus",
                                            "ui", "weapons"}));

    for (const SheetDescription& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        const BakedSheet baked = BakeSheet(sheet);
        // Path equality compares element by element without touching the disk, so the expected
        // path is normalised before the comparison.
        EXPECT_EQ(sheet.image, (kAssets / "baked/sprites" / (sheet.name + ".png")).lexically_normal());
        EXPECT_NO_THROW(CheckSprites(sheet, baked, kAssets / "sprites"));
        const Image onDisk = Image::LoadPng(kBaked / "baked/sprites" / (sheet.name + ".png"));
        // Decoded pixels are compared, not file bytes, so a different PNG compression of the same
        // picture still passes.
        EXPECT_EQ(onDisk.pixels(), baked.image.pixels()) << "the baked sheet is older than its sources";

        // A sprite with no visible pixel is a mistake in its source (a paste off the picture, say).
        for (const BakedSheet::Tile& tile : baked.tiles) {
            // Both loop conditions test the flag, so the scan stops at the first pixel whose alpha
            // is not zero. Tile coordinates are offsets into the sheet, hence tile.x + x.
            bool visible = false;
            for (int y = 0; y < tile.height && !visible; ++y) {
                for (int x = 0; x < tile.width && !visible; ++x)
                    visible = baked.image.At(tile.x + x, tile.y + y).a != 0;
            }
            EXPECT_TRUE(visible) << tile.name << " is empty";
        }
    }
}

// The animation controllers name frames by pattern; every frame of one animation has the same size, so
// the body does not jump between frames.
TEST(SpriteSheets, EveryAnimationHasAllItsFramesAtOneSize) {
    const std::map<std::string, std::pair<int, int>> sizes = SpriteSizes();
    const std::vector<std::string> aim = {"down", "right", "left", "up", "upright", "upleft"};
    const std::vector<std::string> four = {"down", "right", "left", "up"};
    struct Animation {
        std::string prefix;  // "sheet/name_" before the direction
        // Points at one of the two local vectors above, which must outlive the animations list.
        const std::vector<std::string>* directions;
        int frames;
        std::pair<int, int> size;
    };
    std::vector<Animation> animations;
    for (const char* hero : {"rogue", "knight"}) {
        const std::string base = std::string("characters/") + hero;
        animations.push_back({base + "_idle_", &aim, 2, {16, 24}});
        animations.push_back({base + "_walk_", &aim, 4, {16, 24}});
        animations.push_back({base + "_roll_", &four, 4, {16, 24}});
    }
    // Paired by index with the enemies array below: the slime is 16x16 and the boss 32x32. A new
    // enemy needs an entry in both arrays and a higher loop bound.
    const std::pair<int, int> enemySizes[] = {{16, 24}, {16, 16}, {16, 24}, {32, 32}};
    const char* enemies[] = {"skeleton", "slime", "cultist", "boss"};
    for (int i = 0; i < 4; ++i) {
        animations.push_back({std::string("enemies/") + enemies[i] + "_idle_", &four, 2, enemySizes[i]});
        animations.push_back({std::string("enemies/") + enemies[i] + "_walk_", &four, 4, enemySizes[i]});
    }
    for (const Animation& animation : animations) {
        for (const std::string& direction : *animation.directions) {
            for (int frame = 0; frame < animation.frames; ++frame) {
                // Builds names such as "characters/rogue_idle_down_0", with frames counted from 0.
                const std::string name = animation.prefix + direction + "_" + std::to_string(frame);
                auto found = sizes.find(name);
                // Fatal, because the next line dereferences the iterator. One missing frame
                // therefore also skips the checks further down this test.
                ASSERT_NE(found, sizes.end()) << name;
                EXPECT_EQ(found->second, animation.size) << name;
            }
        }
    }
    // Each shot has its charge frame, drawn in the same cell so the shot does not move when it launches.
    for (const auto& [name, size] : sizes) {
        // rfind with position 0 works as a starts-with test. Charge frames are skipped, or the
        // loop would look for a name ending in "_charge_charge".
        if (name.rfind("weapons/ammo_", 0) != 0 || name.ends_with("_charge")) continue;
        auto charge = sizes.find(name + "_charge");
        ASSERT_NE(charge, sizes.end()) << name;
        EXPECT_EQ(charge->second, size) << name;
    }
    for (const char* part : {"chest_closed", "chest_opening_0", "chest_opening_1", "chest_open"})
        EXPECT_TRUE(sizes.count(std::string("items/") + part)) << part;
    // The empty suffix stands for the upright "items/table". A missing name makes at() throw,
    // which fails the test.
    for (const char* state : {"", "_flipped_up", "_flipped_down", "_flipped_left", "_flipped_right"})
        EXPECT_EQ(sizes.at(std::string("items/table") + state), std::make_pair(32, 24)) << state;
}

class CommittedSprites : public mh::test::WorldTest {};

// The files the baker writes are Sprite assets the engine reads as they are.
TEST_F(CommittedSprites, LoadThroughTheAssetDatabase) {
    struct Case {
        const char* path;
        const char* texture;
        // Follows from the pixel size at 16 pixels to a world unit: the 16x24 rogue is 1 by 1.5,
        // the 32x32 boss 2 by 2 and the 32x24 table 2 by 1.5.
        Vector2 worldSize;
    };
    const Case cases[] = {
        {"sprites/characters/rogue_idle_down_0.json", "baked/sprites/characters.png", {1, 1.5f}},
        {"sprites/enemies/boss_walk_left_3.json", "baked/sprites/enemies.png", {2, 2}},
        {"sprites/weapons/shotgun.json", "baked/sprites/weapons.png", {1, 1}},
        {"sprites/effects/particle_spark.json", "baked/sprites/effects.png", {0.5f, 0.5f}},
        {"sprites/items/table_flipped_right.json", "baked/sprites/items.png", {2, 1.5f}},
        {"sprites/ui/ammo_icon_pistol.json", "baked/sprites/ui.png", {0.25f, 0.5f}},
    };
    for (const Case& c : cases) {
        const Sprite* sprite = Assets::Load<Sprite>(c.path);
        ASSERT_NE(sprite, nullptr) << c.path;
        EXPECT_EQ(sprite->texture, c.texture);
        EXPECT_FLOAT_EQ(sprite->worldSize().x, c.worldSize.x) << c.path;
        EXPECT_FLOAT_EQ(sprite->worldSize().y, c.worldSize.y) << c.path;
        EXPECT_FLOAT_EQ(sprite->pivot.x, 0.5f);
        // The sprite holds its texture as a path, so loading the sprite alone does not show that
        // the path leads anywhere.
        EXPECT_FALSE(Assets::Resolve(sprite->texture).empty()) << sprite->texture;
    }
}

}  // namespace
}  // namespace mh::artbake
