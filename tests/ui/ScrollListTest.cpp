#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {
namespace {

using test::UiTest;

class ScrollListTest : public UiTest {
protected:
    // A view of 200 × 100 units centred at (320, 180) (pixels 440 … 840 across, 260 … 460 up) over ten
    // rows of 30 units: 200 units more than the view shows.
    ScrollListTest() {
        Canvas* canvas = MakeCanvas();
        view = Element(canvas, "View", {320, 180}, {200, 100});
        list = view->entity().AddComponent<ScrollList>();
        content = Element(view, "Content", {}, {0, 0});
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->entity().AddComponent<VerticalLayout>();
        list->content = content;
        for (int i = 0; i < 10; ++i) {
            RectTransform* row = Element(content, "Row" + std::to_string(i), {}, {0, 30});
            row->entity().AddComponent<Image>();
            rows.push_back(row);
        }
    }
    uint64_t NextFrame() const { return world.time().frameCount + 1; }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollList* list = nullptr;
    std::vector<RectTransform*> rows;
};

TEST_F(ScrollListTest, DragsWithThePointerWithinItsEnds) {
    EXPECT_FLOAT_EQ(list->MaxOffset(), 200);
    EXPECT_EQ(rows[0]->ScreenRect(), (Rect{440, 400, 400, 60}));
    uint64_t f = NextFrame();
    InputScript s;
    s.Touch(f, 1, {600, 300}, true).Touch(f + 1, 1, {600, 400}, true);  // up 100 px: 50 units
    s.Touch(f + 2, 1, {600, 2000}, true);                               // far past the end
    s.Touch(f + 3, 1, {600, 250}, true);                                // back below the start
    s.Touch(f + 4, 1, {600, 250}, false);
    backend.SetScript(s);
    std::vector<float> offsets;
    for (int i = 0; i < 5; ++i) {
        backend.Frame();
        offsets.push_back(list->scrollOffset);
    }
    EXPECT_EQ(offsets, (std::vector<float>{0, 50, 200, 0, 0}));

    // The content moves with the offset.
    list->ScrollTo(50);
    EXPECT_EQ(rows[0]->ScreenRect(), (Rect{440, 500, 400, 60}));
    // Fewer rows: the offset comes back within the new ends on the next frame.
    list->ScrollTo(200);
    for (int i = 9; i >= 5; --i)
        rows[size_t(i)]->entity().SetActive(false);
    Run(1);
    EXPECT_FLOAT_EQ(list->scrollOffset, 50);
}

TEST_F(ScrollListTest, TheWheelStepsTheListUnderTheMouse) {
    uint64_t f = NextFrame();
    InputScript s;
    s.Pointer(f, {600, 300}).Wheel(f, {0, -1});  // toward the user: further down the list
    s.Wheel(f + 1, {0, -2});
    s.Wheel(f + 2, {0, 5});                              // back up, past the top
    s.Pointer(f + 3, {100, 100}).Wheel(f + 3, {0, -1});  // not over the list
    backend.SetScript(s);
    std::vector<float> offsets;
    for (int i = 0; i < 4; ++i) {
        backend.Frame();
        offsets.push_back(list->scrollOffset);
    }
    EXPECT_EQ(offsets, (std::vector<float>{24, 72, 0, 0}));
}

TEST_F(ScrollListTest, AButtonInTheListGivesALongDragToTheList) {
    int clicks = 0;
    auto* button = rows[1]->entity().AddComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });
    // Row 1 covers pixels 340 … 400 up.
    uint64_t f = NextFrame();
    InputScript s;
    s.Touch(f, 2, {600, 370}, true).Touch(f + 1, 2, {600, 374}, true);  // a small wobble: still a press
    s.Touch(f + 2, 2, {600, 374}, false);
    s.Touch(f + 4, 2, {600, 370}, true).Touch(f + 5, 2, {600, 410}, true);  // a real drag: 20 units
    s.Touch(f + 6, 2, {600, 410}, false);
    Run(s, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(list->scrollOffset, 0);
    Run(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(list->scrollOffset, 20);
}

TEST_F(ScrollListTest, TheViewClipsTheRows) {
    // 15 units down: the content's top 30 px above the view's (460), so row 0 spans 430 … 490, row 3
    // 250 … 310 and row 4 lies below the view (260).
    list->ScrollTo(15);
    UiDrawList draw;
    draw.Build(world);
    std::vector<Rect> drawn;
    for (const UiQuad& q : draw.quads()) {
        EXPECT_EQ(q.clip, view->ScreenRect());
        drawn.push_back(q.rect);
    }
    EXPECT_EQ(drawn,
              (std::vector<Rect>{
                  {440, 430, 400, 30}, {440, 370, 400, 60}, {440, 310, 400, 60}, {440, 260, 400, 50}}));
    // The cut keeps the picture in place: row 0 shows the lower half of its texture.
    EXPECT_EQ(draw.quads()[0].uv, (Rect{0, 0, 1, 0.5f}));
}

}  // namespace
}  // namespace mh
