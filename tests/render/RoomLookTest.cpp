// How the game's rooms look once drawn: a lit room is bright enough to read on a phone outdoors without
// washing its pixel art out, and an unlit room is the colour of the dark around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GameResources.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/sdl/TextureImage.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using RoomLookTest = test::WorldTest;

float Luma(float r, float g, float b) {
    return 255.f * (0.2126f * r + 0.7152f * g + 0.0722f * b);
}

// The luma of every texel of a room's drawn layers, composited back to front over black as the lit
// material draws them: the sheet's own colours. A cell's orientation only moves texels about the cell, so
// it is left out.
std::vector<float> LitRoomLuma(const RoomTemplateSO& room) {
    const int cell = 16;
    int width = room.upperBounds.x - room.lowerBounds.x + 1,
        height = room.upperBounds.y - room.lowerBounds.y + 1;
    std::vector<Color> picture(size_t(width * cell) * size_t(height * cell), Color{0, 0, 0, 1});
    for (const char* tag : {"groundTilemap", "decoration1Tilemap", "decoration2Tilemap", "frontTilemap"}) {
        const RoomTileLayer* layer = room.GetTileLayer(tag);
        if (!layer) continue;
        for (int y = 0; y < layer->height && y < height; ++y)
            for (int x = 0; x < layer->width && x < width; ++x) {
                const Tile* tile = room.GetTile(layer->GidAt({x, y}));
                if (!tile) continue;
                bool fallback = false;
                const TextureImage& sheet = TextureImage::LoadOrFallback(tile->texture, &fallback);
                EXPECT_FALSE(fallback) << tile->texture;
                for (int ty = 0; ty < cell; ++ty)
                    for (int tx = 0; tx < cell; ++tx) {
                        Color c = sheet.Texel(int(tile->rect.x) + tx, int(tile->rect.y) + ty);
                        Color& out =
                            picture[size_t(y * cell + ty) * size_t(width * cell) + size_t(x * cell + tx)];
                        out = {c.r * c.a + out.r * (1 - c.a), c.g * c.a + out.g * (1 - c.a),
                               c.b * c.a + out.b * (1 - c.a), 1};
                    }
            }
    }
    std::vector<float> luma;
    luma.reserve(picture.size());
    for (const Color& c : picture)
        luma.push_back(Luma(c.r, c.g, c.b));
    return luma;
}

TEST_F(RoomLookTest, ALitRoomReadsClearlyAndKeepsItsContrast) {
    const Material* lit = GameResources::Instance() ? GameResources::Instance()->litMaterial : nullptr;
    ASSERT_NE(lit, nullptr);
    ASSERT_EQ(lit->shader(), "Sprites/Default") << "the sheet's colours as they are";
    std::vector<std::string> rooms;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(MURKHOLD_SOURCE_ASSETS) / "rooms"))
        if (entry.path().extension() == ".tmj") rooms.push_back("rooms/" + entry.path().filename().string());
    ASSERT_FALSE(rooms.empty());
    for (const std::string& path : rooms) {
        SCOPED_TRACE(path);
        const RoomTemplateSO* room = Assets::Load<RoomTemplateSO>(path);
        ASSERT_NE(room, nullptr);
        std::vector<float> luma = LitRoomLuma(*room);
        ASSERT_FALSE(luma.empty());
        float mean = 0;
        for (float l : luma)
            mean += l;
        mean /= float(luma.size());
        std::sort(luma.begin(), luma.end());
        float darkest = luma[luma.size() / 100], brightest = luma[luma.size() * 95 / 100];
        // Bright enough for daylight on a small screen.
        EXPECT_GE(mean, 70.f);
        // And still pixel art: the joints and outlines stay well below the lit stone, and the highlights
        // are not blown out.
        EXPECT_LE(mean, 120.f);
        EXPECT_GE(brightest, 3 * darkest);
        EXPECT_LE(brightest, 200.f);
    }
}

TEST_F(RoomLookTest, UnlitRoomsAreTheColourOfTheDarkAroundThem) {
    // Unlit, a room's layers carry the dimmed material, whose variable-lit shader scales every texel by
    // Alpha_Slider, which the dungeon builder holds at 0 in play: black.
    const Material* dimmed = GameResources::Instance() ? GameResources::Instance()->dimmedMaterial : nullptr;
    ASSERT_NE(dimmed, nullptr);
    EXPECT_EQ(dimmed->shader(), "Sprites/VariableLit");

    world.LoadScene("MainGameScene");
    int worldCameras = 0;
    for (Camera* camera : world.FindObjectsOfType<Camera>(true)) {
        const auto& mask = camera->cullingMask;
        if (!mask.empty() && std::find(mask.begin(), mask.end(), "Background") == mask.end()) continue;
        SCOPED_TRACE(camera->entity().name());
        ++worldCameras;
        const Color& bg = camera->backgroundColor;
        EXPECT_EQ(bg.r, 0.f);
        EXPECT_EQ(bg.g, 0.f);
        EXPECT_EQ(bg.b, 0.f);
    }
    EXPECT_GT(worldCameras, 0);
}

}  // namespace
}  // namespace mh
