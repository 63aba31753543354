#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {
namespace {

using test::UiTest;

// Canvas units on the fixture's screen (scale 2) → the pixels they cover.
Rect Px(Rect units) {
    return {units.x * 2, units.y * 2, units.width * 2, units.height * 2};
}

TEST_F(UiTest, CanvasScalesTheReferenceToTheScreenByWholeSteps) {
    Canvas* canvas = MakeCanvas();
    struct Case {
        CanvasScaleMode mode;
        bool whole;
        int w, h;
        float scale;
    } cases[] = {
        {CanvasScaleMode::MatchHeight, true, 1280, 720, 2},
        {CanvasScaleMode::MatchHeight, true, 1920, 1080, 3},
        {CanvasScaleMode::MatchHeight, true, 2400, 1080, 3},
        {CanvasScaleMode::MatchHeight, true, 1366, 768, 2},
        {CanvasScaleMode::MatchHeight, true, 640, 360, 1},
        {CanvasScaleMode::MatchHeight, true, 320, 180, 0.5f},
        {CanvasScaleMode::MatchHeight, false, 960, 540, 1.5f},
        {CanvasScaleMode::MatchWidth, true, 1280, 1024, 2},
        {CanvasScaleMode::Fit, true, 1280, 1024, 2},
        {CanvasScaleMode::Fit, true, 2400, 1080, 3},
        {CanvasScaleMode::Fit, true, 1000, 1000, 1},
    };
    for (const Case& c : cases) {
        canvas->scaleMode = c.mode;
        canvas->wholeScale = c.whole;
        EXPECT_FLOAT_EQ(canvas->ScaleFactorFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
    }
    // The canvas covers the screen: 2400 × 1080 at 3 is 800 × 360 units.
    canvas->scaleMode = CanvasScaleMode::MatchHeight;
    canvas->wholeScale = true;
    world.screenWidth = 2400;
    world.screenHeight = 1080;
    EXPECT_EQ(canvas->size(), (Vector2{800, 360}));
    EXPECT_EQ(canvas->RootFrame().screen(), (Rect{0, 0, 2400, 1080}));
}

// A phone's notch on the left and its home bar below: elements move in by the insets and stretched ones
// shrink to the safe area, while the scale stays that of the whole screen.
TEST_F(UiTest, CanvasLaysItsElementsOutInsideTheSafeArea) {
    Canvas* canvas = MakeCanvas();
    world.screenSafeInsets = {.left = 88, .right = 40, .top = 0, .bottom = 42};
    RectTransform* corner = Element(canvas, "corner", {20, 20}, {40, 40});
    auto* filled = world.CreateEntity("filled", &canvas->entity())->AddComponent<RectTransform>();
    filled->Stretch();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    EXPECT_EQ(corner->ScreenRect(), (Rect{88, 42, 80, 80}));
    EXPECT_EQ(filled->ScreenRect(), (Rect{88, 42, 1280 - 88 - 40, 720 - 42}));
    // What is drawn and pointed at follows too, when the phone turns and the notch goes to the other side.
    auto drawn = [&](const RectTransform* element) {
        for (const UiNode& node : canvas->Tree()->nodes)
            if (node.entity == &element->entity()) return node.screen;
        return Rect{};
    };
    EXPECT_EQ(drawn(corner), (Rect{88, 42, 80, 80}));
    world.screenSafeInsets = {.left = 40, .right = 88, .top = 0, .bottom = 42};
    EXPECT_EQ(drawn(corner), (Rect{40, 42, 80, 80}));
}

TEST_F(UiTest, AnchorsPlaceElementsByPointsAndStretches) {
    Canvas* canvas = MakeCanvas();
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect expected;  // canvas units
    } cases[] = {
        {"centred point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -20},
         {100, 50},
         {280, 135, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {40, 20}, {592, 332, 40, 20}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 620, 320}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 5, 640, 30}},
        {"left column", {0, 0.25f}, {0, 0.75f}, {0, 0.5f}, {4, 0}, {50, 0}, {4, 90, 50, 180}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Element(canvas, c.what, {}, {});
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.sizeDelta;
        EXPECT_EQ(rt->ScreenRect(), Px(c.expected)) << c.what;
    }
}

TEST_F(UiTest, NestedElementsFollowTheirParentsRectangleAndScale) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = Element(canvas, "Panel", {320, 180}, {200, 100});
    RectTransform* inner = Element(panel, "Inner", {}, {-10, -10});
    inner->anchorMin = {0, 0};
    inner->anchorMax = {1, 1};
    RectTransform* dot = Element(inner, "Dot", {5, 5}, {10, 10});
    dot->pivot = {0, 0};
    Entity* plain = world.CreateEntity("NoRect", &dot->entity());

    EXPECT_EQ(inner->ScreenRect(), Px({225, 135, 190, 90}));
    EXPECT_EQ(dot->ScreenRect(), Px({230, 140, 10, 10}));
    EXPECT_EQ(FrameOf(*plain).screen(), dot->ScreenRect());

    // Scaling the panel scales everything inside about the panel's pivot.
    panel->transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(panel->ScreenRect(), Px({120, 80, 400, 200}));
    EXPECT_EQ(inner->ScreenRect(), Px({130, 90, 380, 180}));
    EXPECT_EQ(dot->ScreenRect(), Px({140, 100, 20, 20}));
    EXPECT_EQ(dot->Size(), (Vector2{10, 10}));

    // A screen point back to an anchored position: the pivot lands on it.
    dot->SetScreenPosition({500, 300});
    EXPECT_EQ(dot->ScreenRect(), (Rect{500, 300, 40, 40}));
}

TEST_F(UiTest, VerticalLayoutStacksChildrenAndFitsItsHeight) {
    Canvas* canvas = MakeCanvas();
    RectTransform* list = Element(canvas, "List", {}, {0, 0});
    list->anchorMin = {0, 1};
    list->anchorMax = {1, 1};
    list->pivot = {0.5f, 1};
    list->sizeDelta = {-40, 0};  // 20 units in from each side, hanging from the top
    auto* layout = list->entity().AddComponent<VerticalLayout>();
    layout->paddingTop = 4;
    layout->paddingBottom = 6;
    layout->paddingLeft = 2;
    layout->spacing = 2;
    RectTransform* a = Element(list, "A", {99, 99}, {10, 20});
    RectTransform* b = Element(list, "B", {}, {10, 30});
    RectTransform* hidden = Element(list, "Hidden", {}, {10, 50});
    hidden->entity().SetActive(false);
    RectTransform* free = Element(list, "Free", {30, -30}, {10, 10});
    free->ignoreLayout = true;
    RectTransform* c = Element(list, "C", {}, {10, 20});

    EXPECT_FLOAT_EQ(layout->ContentHeight(), 4 + 20 + 2 + 30 + 2 + 20 + 6);
    EXPECT_EQ(list->ScreenRect(), Px({20, 360 - 84, 600, 84}));
    EXPECT_EQ(a->ScreenRect(), Px({22, 360 - 24, 598, 20}));
    EXPECT_EQ(b->ScreenRect(), Px({22, 360 - 56, 598, 30}));
    EXPECT_EQ(c->ScreenRect(), Px({22, 360 - 78, 598, 20}));
    // Outside the layout an element keeps its anchors (lower-left of the list, pivot at its centre).
    EXPECT_EQ(free->ScreenRect(), Px({20 + 25, 360 - 84 - 35, 10, 10}));

    // A fitting layout inside a layout counts with its fitted height.
    auto* nested = b->entity().AddComponent<VerticalLayout>();
    Element(b, "Row", {}, {0, 12});
    EXPECT_FLOAT_EQ(PreferredHeight(*b), 12);
    EXPECT_FLOAT_EQ(nested->ContentHeight(), 12);
    EXPECT_EQ(c->ScreenRect(), Px({22, 360 - 60, 598, 20}));
}

}  // namespace
}  // namespace mh
