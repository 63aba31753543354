/*
 * Plays scripted mouse and finger input to buttons in a running world, then checks clicks, states,
 * tints, which control takes a press, and the calls authored in a template. Input scripts are
 * keyed by absolute frame number, so a test asks for the next frame before it writes a script and
 * then runs enough frames to reach the last event. Pointer positions are in screen pixels, while
 * elements are placed in canvas units, two pixels each.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace mh {
namespace {

using test::UiTest;

// The two operations add different amounts, so a total of 3 after one click shows that both ran
// once.
class UiTestCounter : public Component {
public:
    int count = 0;
    void Count() { count += 1; }
    void Twice() { count += 2; }
};

class ButtonTest : public UiTest {
protected:
    // A button of 80 × 40 units centred at (100, 100): pixels 120 … 280 across, 160 … 240 up.
    Button* MakeButton(Component* parent, std::string name = "Button", int* clicks = nullptr) {
        RectTransform* rt = Element(parent, std::move(name), {100, 100}, {80, 40});
        rt->entity().AddComponent<Image>();
        auto* button = rt->entity().AddComponent<Button>();
        // The listener keeps the bare pointer, so the caller's counter has to outlive every click
        // on this button.
        if (clicks) button->onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }
    // The number the next frame will have. It goes stale as soon as a frame runs, so take it
    // afresh for each script.
    uint64_t NextFrame() const { return world.time().frameCount + 1; }

    static constexpr Vector2 kInside{200, 200};
    static constexpr Vector2 kOutside{400, 400};
};

TEST_F(ButtonTest, ClicksOnceWhenAPointerGoesDownAndUpOverIt) {
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Button", &clicks);
    // A click needs both the press and the release over the button; where the pointer goes in
    // between makes no difference.
    struct Case {
        const char* what;
        bool touch;
        Vector2 press, via, release;
        int clicks;
    } cases[] = {
        {"mouse, released over it", false, kInside, kInside, kInside, 1},
        {"mouse, released elsewhere", false, kInside, kInside, kOutside, 0},
        {"mouse, pressed elsewhere", false, kOutside, kInside, kInside, 0},
        {"mouse, out and back", false, kInside, kOutside, {210, 190}, 1},
        {"finger, released over it", true, kInside, kInside, kInside, 1},
        {"finger, released elsewhere", true, kInside, kInside, kOutside, 0},
        {"finger, pressed elsewhere", true, kOutside, kInside, kInside, 0},
        {"finger, out and back", true, kInside, kOutside, {210, 190}, 1},
    };
    for (const Case& c : cases) {
        uint64_t f = NextFrame();
        InputScript s;
        if (c.touch) {
            // Nothing happens on frame f + 2, so the pointer also spends a frame held still before
            // it is released.
            s.Touch(f, 4, c.press, true).Touch(f + 1, 4, c.via, true).Touch(f + 3, 4, c.release, false);
        } else {
            s.Pointer(f, c.press).MouseButton(f, 0, true).Pointer(f + 1, c.via);
            s.Pointer(f + 3, c.release).MouseButton(f + 3, 0, false);
        }
        // The listener adds to this same variable in each case, so it starts again from zero. Six
        // frames take the script past its release on f + 3.
        clicks = 0;
        Run(s, 6);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(ButtonTest, ShowsItsStateInItsImagesTint) {
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton(canvas);
    auto* image = button->GetComponent<Image>();
    uint64_t f = NextFrame();
    InputScript s;
    // One step a frame, so entry i of the lists below belongs to frame f + i.
    s.Pointer(f, kOutside).Pointer(f + 1, kInside).MouseButton(f + 2, 0, true).Pointer(f + 3, kOutside);
    s.MouseButton(f + 4, 0, false);
    std::vector<ButtonState> states;
    std::vector<Color> tints;
    // The frames are run one at a time because state and tint have to be read after each of them.
    backend.SetScript(s);
    for (int i = 0; i < 5; ++i) {
        backend.Frame();
        states.push_back(button->state());
        tints.push_back(image->tint());
    }
    using S = ButtonState;
    // In the fourth frame the mouse button is still down but the pointer has left, and the button
    // already shows Normal. Letting go outside changes nothing more.
    EXPECT_EQ(states, (std::vector<S>{S::Normal, S::Highlighted, S::Pressed, S::Normal, S::Normal}));
    EXPECT_EQ(tints[1], button->highlightedColor);
    EXPECT_EQ(tints[2], button->pressedColor);
    // The group sits on the canvas, an ancestor of the button, and still disables it.
    auto* group = canvas->entity().AddComponent<CanvasGroup>();
    group->interactable = false;
    Run(1);
    EXPECT_EQ(button->state(), S::Disabled);
    EXPECT_EQ(image->tint(), button->disabledColor);
    EXPECT_EQ(image->drawColor(), button->disabledColor);  // the authored colour is white
}

TEST_F(ButtonTest, TheTopmostControlTakesThePress) {
    // Created first but drawn last: sorting order decides, not creation.
    Canvas* top = MakeCanvas("Top", 5);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    int topClicks = 0, bottomClicks = 0, innerClicks = 0;
    // Both buttons cover the same pixels, so only the canvases' sorting order can decide who gets
    // the press.
    MakeButton(bottom, "Under", &bottomClicks);
    Button* over = MakeButton(top, "Over", &topClicks);
    auto click = [&] {
        uint64_t f = NextFrame();
        InputScript s;
        s.Touch(f, 1, kInside, true).Touch(f + 1, 1, kInside, false);
        Run(s, 3);
    };
    click();
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(bottomClicks, 0);

    // Within a canvas, a later sibling is on top of an earlier one, and a child on top of its parent.
    Button* inner = MakeButton(over, "Inner", &innerClicks);
    // Half of the parent's 80 × 40. Being the same size, the child covers its parent completely,
    // and a press at kInside hits both.
    inner->GetComponent<RectTransform>()->anchoredPosition = {40, 20};  // the parent's centre
    click();
    EXPECT_EQ(innerClicks, 1);
    // Still 1 from the first click: the child's click is not passed on to its parent.
    EXPECT_EQ(topClicks, 1);

    // A group that lets pointers through hands them to what is below; a non-interactable one keeps them
    // but nothing clicks.
    auto* group = top->entity().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    click();
    // The group holds both Over and Inner, so the press passes the two of them and reaches Under.
    EXPECT_EQ(bottomClicks, 1);
    group->blocksRaycasts = true;
    group->interactable = false;
    click();
    // One click each for Over, Inner and Under so far. The sum stays at 3, so the fourth press
    // neither clicked in the group nor fell through to Under.
    EXPECT_EQ(topClicks + innerClicks + bottomClicks, 3);
    EXPECT_TRUE(Canvas::IsPointerOverInterface(world, kInside));
    // The canvases span the whole screen, but their empty area does not count as interface.
    EXPECT_FALSE(Canvas::IsPointerOverInterface(world, kOutside));
}

TEST_F(ButtonTest, CallsTheAuthoredOperationsByName) {
    // Registered before the template is loaded, because the template refers to the type and its
    // operations by these strings.
    ComponentRegistry::Instance()
        .Register<UiTestCounter>("UiTestCounter")
        .Operation("Count", &UiTestCounter::Count)
        .Operation("Twice", &UiTestCounter::Twice);
    // The three calls differ on purpose: one names no component and is looked up on whatever Logic
    // carries, one names its component, and one asks for an operation that does not exist. Logic
    // also comes after Play in the list, so a target may be a later sibling.
    WriteAsset("templates/Menu.json", R"({ "name": "Menu", "components": [ { "type": "Canvas" } ],
      "children": [
        { "name": "Play", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0],
                                                   "anchoredPosition": [100, 100], "sizeDelta": [80, 40] } },
            { "type": "Image", "fields": { "color": "#804020" } },
            { "type": "Button", "fields": { "onClick": [
                { "target": "Logic", "operation": "Count" },
                { "target": "Logic", "component": "UiTestCounter", "operation": "Twice" },
                { "target": "Logic", "operation": "Vanish" } ] } } ] },
        { "name": "Logic", "components": [ { "type": "UiTestCounter" } ] } ] })");
    const Prefab* menu = Assets::Load<Prefab>("templates/Menu.json");
    ASSERT_NE(menu, nullptr);
    Entity* root = world.Instantiate(*menu);
    auto* counter = root->FindChild("Logic")->GetComponent<UiTestCounter>();
    auto* button = root->FindChild("Play")->GetComponent<Button>();
    // The template sets no target graphic, so the button has to find the image on its own entity.
    ASSERT_NE(button->targetGraphic, nullptr);
    int code = 0;
    // Copies the count at the moment it runs. Had it run before the authored calls, it would have
    // stored 0.
    button->onClick.AddListener([&] { code = counter->count; });

    uint64_t f = NextFrame();
    InputScript s;
    s.Pointer(f, kInside).MouseButton(f, 0, true).MouseButton(f + 1, 0, false);
    Run(s, 3);
    // Count adds 1 and Twice adds 2. The missing operation is logged and does not undo the other
    // two.
    EXPECT_EQ(counter->count, 3);
    EXPECT_EQ(code, 3);  // code listeners run after the authored calls
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No operation Vanish on any component of Logic"));

    // A destroyed target is skipped, not called.
    button->onClick.RemoveAllListeners();
    world.Destroy(&counter->entity());
    // Completes the destruction before the press, and the log is cleared so that the error can
    // only come from that press.
    world.Flush();
    log.Clear();
    button->Press();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Interface call Count has no target"));
}

}  // namespace
}  // namespace mh
