/*
 * Drives on-screen sticks with scripted fingers and a mouse, and checks three things that must
 * agree: the stick's own vector, the value Input::Stick gives under its name, and the place of its
 * handle. Touches are in pixels and handle positions in canvas units, two pixels each. A stick
 * follows the pointer that pressed it until that pointer lifts or the stick is switched off.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/OnScreenStick.h"

namespace mh {
namespace {

using test::UiTest;

class StickTest : public UiTest {
protected:
    // A stick of 80 × 80 units: a radius of 40 units, 80 pixels.
    OnScreenStick* MakeStick(Component* parent, std::string stickName, Vector2 center) {
        RectTransform* area = Element(parent, stickName + "Stick", center, {80, 80});
        auto* stick = area->entity().AddComponent<OnScreenStick>();
        // Moved only now, because the area's name above still needed the string.
        stick->stickName = std::move(stickName);
        RectTransform* handle = Element(area, "Handle", {}, {20, 20});
        // Anchored to the middle of the area, so the handle's anchoredPosition is its offset from
        // the centre and zero is its rest position.
        handle->anchorMin = handle->anchorMax = {0.5f, 0.5f};
        stick->handle = handle;
        return stick;
    }
    uint64_t NextFrame() const { return world.time().frameCount + 1; }
};

void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST_F(StickTest, TheVectorIsTheOffsetOverTheRadiusAndAtMostOne) {
    Canvas* canvas = MakeCanvas();
    OnScreenStick* stick = MakeStick(canvas, "move", {100, 100});  // centre at pixel (200, 200)
    // A radius of 0 means half the area, 40 units or 80 pixels, so an offset of 40 pixels gives
    // 0.5. The length is limited before an axis is dropped: {300, 400} is 500 long and becomes
    // {0.6, 0.8}, which leaves 0.8 vertically. Dropping x first would give 1.
    struct Case {
        const char* what;
        StickAxes axes;
        float radius;
        Vector2 offset;  // pixels from the centre
        Vector2 expected;
    } cases[] = {
        {"half the radius", StickAxes::Both, 0, {40, 0}, {0.5f, 0}},
        {"twice the radius", StickAxes::Both, 0, {160, 0}, {1, 0}},
        {"inside, diagonal", StickAxes::Both, 0, {-20, 60}, {-0.25f, 0.75f}},
        {"outside, diagonal", StickAxes::Both, 0, {-120, 120}, {-0.70710678f, 0.70710678f}},
        {"horizontal only", StickAxes::Horizontal, 0, {40, 40}, {0.5f, 0}},
        {"vertical only", StickAxes::Vertical, 0, {40, 40}, {0, 0.5f}},
        {"vertical only, outside", StickAxes::Vertical, 0, {300, 400}, {0, 0.8f}},
        {"an authored radius of 20 units", StickAxes::Both, 20, {0, -20}, {0, -0.5f}},
    };
    for (const Case& c : cases) {
        stick->axisMode = c.axes;
        stick->radius = c.radius;
        // Pressed off-centre then dragged to the point, held, then released.
        uint64_t f = NextFrame();
        InputScript s;
        // Landing off-centre shows that the vector is measured from the stick's centre, not from
        // where the finger came down.
        s.Touch(f, 1, {210, 195}, true).Touch(f + 1, 1, Vector2{200, 200} + c.offset, true);
        s.Touch(f + 3, 1, {200, 200}, false);
        // Stops after f + 2, a frame without events, so the value must hold while the finger
        // rests. The release on f + 3 is played by the later Run(2).
        Run(s, 3);
        ExpectNear(stick->inputVector, c.expected, c.what);
        ExpectNear(Input::Stick("move"), c.expected, c.what);
        // In canvas units: half a push on the default stick moves the handle 20 units.
        float reach = c.radius > 0 ? c.radius : 40;
        ExpectNear(stick->handle->anchoredPosition, c.expected * reach, c.what);
        Run(2);
        // Compared exactly, since release must give a true zero and not a small remainder.
        EXPECT_EQ(stick->inputVector, (Vector2{})) << c.what;
        EXPECT_EQ(Input::Stick("move"), (Vector2{})) << c.what;
        EXPECT_EQ(stick->handle->anchoredPosition, (Vector2{})) << c.what;
    }
}

TEST_F(StickTest, APressActsAtOnceAndTheMouseDrivesItToo) {
    Canvas* canvas = MakeCanvas();
    OnScreenStick* stick = MakeStick(canvas, "look", {100, 100});
    // Shortens the handle's travel but not the vector: at 0.5 the handle goes 0.5 × 40 × 0.5 = 10
    // units.
    stick->handleLimit = 0.5f;
    uint64_t f = NextFrame();
    InputScript s;
    s.Pointer(f, {240, 200}).MouseButton(f, 0, true);
    s.Pointer(f + 1, {600, 200});  // dragged far off the stick: still its pointer
    s.MouseButton(f + 2, 0, false);
    Run(s, 1);
    ExpectNear(stick->inputVector, {0.5f, 0}, "the press");
    ExpectNear(stick->handle->anchoredPosition, {10, 0}, "the handle at half reach");
    Run(1);
    // 400 pixels from the centre is five radii, limited to 1.
    ExpectNear(Input::Stick("look"), {1, 0}, "dragged away");
    Run(1);
    EXPECT_EQ(Input::Stick("look"), (Vector2{}));

    // Switched off while held: back to zero at once.
    f = NextFrame();
    InputScript again;
    // The script never lifts this finger, so the stick is still held when it is switched off. 70
    // of 80 pixels gives 0.875.
    again.Touch(f, 5, {200, 270}, true);
    Run(again, 1);
    ExpectNear(Input::Stick("look"), {0, 0.875f}, "held");
    stick->entity().SetActive(false);
    // No frame runs in between, so SetActive itself has to clear the value.
    EXPECT_EQ(Input::Stick("look"), (Vector2{}));
    EXPECT_FALSE(stick->isPressed());
}

TEST_F(StickTest, TwoFingersDriveTwoSticksAtOnce) {
    Canvas* canvas = MakeCanvas();
    OnScreenStick* move = MakeStick(canvas, "move", {100, 100});  // centre (200, 200)
    OnScreenStick* look = MakeStick(canvas, "look", {540, 100});  // centre (1080, 200)
    uint64_t f = NextFrame();
    InputScript s;
    s.Touch(f, 1, {240, 200}, true);
    s.Touch(f + 1, 2, {1080, 120}, true);
    s.Touch(f + 2, 1, {900, 200}, true);  // finger 1 wanders over the look stick: still moves "move"
    s.Touch(f + 2, 3, {200, 240}, true);  // a third finger on the held move stick: nobody's
    s.Touch(f + 3, 2, {1080, 120}, false);
    s.Touch(f + 4, 1, {900, 200}, false);
    // Both sticks are read after each single frame, so seen[i] belongs to frame f + i.
    backend.SetScript(s);
    std::vector<std::pair<Vector2, Vector2>> seen;
    for (int i = 0; i < 5; ++i) {
        backend.Frame();
        seen.push_back({Input::Stick("move"), Input::Stick("look")});
    }
    ExpectNear(seen[0].first, {0.5f, 0}, "finger 1 down");
    ExpectNear(seen[0].second, {}, "look untouched");
    ExpectNear(seen[1].first, {0.5f, 0}, "both down: move");
    ExpectNear(seen[1].second, {0, -1}, "both down: look");
    ExpectNear(seen[2].first, {1, 0}, "finger 1 away");
    ExpectNear(seen[2].second, {0, -1}, "look kept by finger 2");
    ExpectNear(seen[3].first, {1, 0}, "finger 2 lifted: move");
    ExpectNear(seen[3].second, {}, "finger 2 lifted: look");
    ExpectNear(seen[4].first, {}, "all lifted");
    // Finger 3 is never lifted, yet it does not take over the stick once finger 1 lets go: resting
    // on a freed stick is not a press.
    EXPECT_EQ(move->pointerId(), std::nullopt);
    EXPECT_EQ(look->pointerId(), std::nullopt);
}

}  // namespace
}  // namespace mh
