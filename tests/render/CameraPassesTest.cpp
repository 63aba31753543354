// The renderer's plan of a frame: which cameras draw, in which order, into what, and what each shows.

#include "platform/sdl/CameraPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// The world stands for a 1280 × 720 window, planned here mostly as a 320 × 180 texel picture. The
// batcher draws nothing: the planner gets it for its list of sorting layers, which turns the names
// in a culling mask into the bits of a pass's layer mask.
class CameraPassesTest : public test::WorldTest {
protected:
    CameraPassesTest() : batcher(SortingLayers({"Default", "Front", "Minimap"})) {
        world.screenWidth = 1280;
        world.screenHeight = 720;
    }

    Camera* MakeCamera(std::string name, float depth = 0, std::string target = "") {
        auto* c = world.CreateEntity(std::move(name))->AddComponent<Camera>();
        c->depth = depth;
        c->targetTexture = std::move(target);
        return c;
    }
    // Plans afresh at each call, so a test can switch cameras on and off between calls and see the
    // new order.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (const CameraPass& p : PlanCameraPasses(world, batcher, 320, 180))
            names.push_back(p.camera->entity().name());
        return names;
    }

    SpriteBatcher batcher;
};

// Texture cameras come first whatever their depth: minimap at 10 still precedes main at -1. Within
// each group the lower depth goes first, so the screen cameras run -1, -1, 0, 5.
TEST_F(CameraPassesTest, TextureCamerasFirstThenByDepthAndOnlyThoseSwitchedOn) {
    MakeCamera("overlay", 5);
    MakeCamera("main", -1);
    MakeCamera("minimap", 10, "Minimap");
    Camera* overview = MakeCamera("overview", 0);
    MakeCamera("alsoMain", -1);  // same depth as main: creation order
    Camera* sleeping = MakeCamera("offTexture", 0, "Other");
    Camera* empty = MakeCamera("noArea", 0);
    // A viewport of zero width covers no pixels, so this camera gets no pass although it is
    // switched on.
    empty->viewportRect = {0.5f, 0.5f, 0, 0.5f};
    EXPECT_EQ(Order(),
              (std::vector<std::string>{"offTexture", "minimap", "main", "alsoMain", "overview", "overlay"}));

    overview->SetEnabled(false);
    sleeping->entity().SetActive(false);
    EXPECT_EQ(Order(), (std::vector<std::string>{"minimap", "main", "alsoMain", "overlay"}));
    overview->SetEnabled(true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"minimap", "main", "alsoMain", "overview", "overlay"}));
}

TEST_F(CameraPassesTest, APassCoversItsViewportAndSnapsItsViewToWholeTexels) {
    Camera* main = MakeCamera("main");
    main->orthographicSize = 5;  // 180 texels over 10 units: 18 texels a unit
    main->viewportRect = {0.5f, 0, 0.5f, 1};
    main->cullingMask = {"Default", "Front"};
    main->transform().SetPosition({1.03f, -2.01f, -10});
    Camera* mini = MakeCamera("mini", 0, "Minimap");
    mini->targetSize = {96, 64};
    mini->orthographicSize = 8;  // 64 texels over 16 units: 4 a unit
    mini->cullingMask = {"Minimap"};

    std::vector<CameraPass> passes = PlanCameraPasses(world, batcher, 320, 180);
    ASSERT_EQ(passes.size(), 2u);
    const CameraPass& m = passes[1];
    EXPECT_FALSE(m.toTexture);
    EXPECT_EQ(m.targetWidth, 320);
    EXPECT_EQ(m.x, 160);
    EXPECT_EQ(m.width, 160);
    EXPECT_EQ(m.height, 180);
    EXPECT_FLOAT_EQ(m.view.width, 10 * 160.f / 180);
    EXPECT_FLOAT_EQ(m.view.height, 10);
    // The lower-left corner lands on a whole texel, within half a texel of where the camera stands.
    for (float edge : {m.view.x, m.view.y}) {
        SCOPED_TRACE(edge);
        EXPECT_NEAR(edge * 18, std::round(edge * 18), 1e-3f);
    }
    // Unsnapped, the left edge would be 1.03 - 4.444 = -3.414 units, or -61.46 texels. Only -61 is
    // both whole and within half a texel of that.
    EXPECT_NEAR(m.view.x, 1.03f - m.view.width / 2, 0.5f / 18);
    EXPECT_NEAR(m.view.y, -2.01f - 5, 0.5f / 18);
    EXPECT_TRUE(m.filter.cullToView);
    // Culling has to use the snapped view, or a sprite at the rim could be dropped while the
    // picture still shows its place.
    EXPECT_EQ(m.filter.view, m.view);
    EXPECT_EQ(m.filter.layerMask, batcher.LayerMask({"Default", "Front"}));

    const CameraPass& t = passes[0];
    EXPECT_TRUE(t.toTexture);
    EXPECT_EQ(t.targetWidth, 96);
    EXPECT_EQ(t.targetHeight, 64);
    EXPECT_EQ(t.width, 96);
    EXPECT_FLOAT_EQ(t.view.width, 16 * 96.f / 64) << "its aspect is the texture's, not the screen's";
    EXPECT_EQ(t.filter.layerMask, batcher.LayerMask({"Minimap"}));
    EXPECT_EQ(t.filter.layerMask & m.filter.layerMask, 0u) << "the two draw different layers";
}

// The 1280 × 720 window must play no part here. Size 10 on a 200 × 100 texture shows 40 × 20 units
// about (50, 20), so from (30, 10) to (70, 30).
TEST_F(CameraPassesTest, ATextureCamerasConversionsUseItsTexture) {
    Camera* mini = MakeCamera("mini", 0, "Minimap");
    mini->targetSize = {200, 100};
    mini->orthographicSize = 10;
    mini->transform().SetPosition({50, 20, -10});
    EXPECT_EQ(mini->pixelRect(), (Rect{0, 0, 200, 100}));
    EXPECT_FLOAT_EQ(mini->aspect(), 2);
    EXPECT_EQ(mini->ViewRect(), (Rect{30, 10, 40, 20}));
    Vector3 corner = mini->ScreenToWorldPoint({200, 100, 10});
    EXPECT_FLOAT_EQ(corner.x, 70);
    EXPECT_FLOAT_EQ(corner.y, 30);
}

// Each row's plain answer is texelHeight / (2 × orthographicSize), moved to 16 or to 16 doubled or
// halved. Size 30 asks for 360 / 60 = 6 and gets 8, although a third of 16 would be nearer.
TEST_F(CameraPassesTest, EvenPixelCamerasShowTheNearestSizeWithWholeTexelsPerArtPixel) {
    struct Case {
        float texelHeight, orthographicSize, texelsPerUnit;
    } cases[] = {
        {360, 11.25f, 16},  // 720 and 1080 lines: exactly as authored
        {384, 11.25f, 16},  // 768 lines: 17 texels a unit would make uneven art pixels
        {450, 11.25f, 16},  // 20 is nearer 16 than 32
        {540, 11.25f, 32},  // 24 is nearer 32 than 16 by ratio
        {360, 22.5f, 8},    // zoomed out: half an art pixel per texel
        {360, 30, 8},      {360, 5.625f, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texelHeight << " texels, size " << c.orthographicSize);
        EXPECT_FLOAT_EQ(Camera::EvenTexelsPerUnit(c.texelHeight, c.orthographicSize, 16), c.texelsPerUnit);
    }
    EXPECT_FLOAT_EQ(Camera::EvenTexelsPerUnit(384, 11.25f, 0), 384 / 22.5f) << "without the rule: as asked";

    // A 1366 × 768 window: two screen pixels a texel, a 683 × 384 picture.
    world.screenWidth = 1366;
    world.screenHeight = 768;
    // The camera's conversions go by these world values while the planner is handed its size in
    // texels, so the two must agree: 1366 / 2 = 683 and 768 / 2 = 384.
    world.screenPixelsPerTexel = 2;
    Camera* main = MakeCamera("main");
    main->orthographicSize = 11.25f;
    main->pixelsPerUnit = 16;
    main->transform().SetPosition({0, 0, -10});
    // 384 / 22.5 is about 17.07 texels a unit, moved to 16. The view is then 384 / 16 = 24 units
    // high, and half of it is 12, not the authored 11.25.
    EXPECT_FLOAT_EQ(main->viewHalfHeight(), 12);
    std::vector<CameraPass> passes = PlanCameraPasses(world, batcher, 683, 384);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_FLOAT_EQ(passes[0].view.height, 24) << "the renderer shows what the camera's conversions say";
    EXPECT_NEAR(main->ScreenToWorldPoint({683, 768, 10}).y, 12, 1e-4f);
    // Within the half texel (one screen pixel here) that the snap moves the view by.
    EXPECT_NEAR(main->WorldToScreenPoint({passes[0].view.xMax(), 0, 0}).x, 1366, 1.01f);
}

}  // namespace
}  // namespace mh
