// Every device to the same actions: the bindings asset over keys, mouse and pads, the merge of sources,
// on-screen presses inside a frame, and which device the player used last.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/runtime/Assets.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// The rows fit a dead zone of 0.2 with the rest stretched back to the full range: 0.6 gives (0.6 -
// 0.2) / 0.8 = 0.5. The zone is measured on the length of the stick, so drift of (0.1, -0.12),
// about 0.16 long, counts as rest. The corner (1, -1) is about 1.41 long, is cut to 1 and has its
// y flipped.
TEST(GamepadTest, SticksHaveARoundDeadZoneAndPointUp) {
    struct Case {
        const char* what;
        Vector2 raw;  // pad reading, y down
        Vector2 want;
    } cases[] = {
        {"resting with drift", {0.1f, -0.12f}, {0, 0}},
        {"on the zone's edge", {0.2f, 0}, {0, 0}},
        {"halfway out", {0.6f, 0}, {0.5f, 0}},
        {"full right", {1, 0}, {1, 0}},
        {"full down on the pad is down in the game", {0, 1}, {0, -1}},
        {"a square pad's corner is cut to length 1", {1, -1}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        // Adds the row's description to a failure, which would otherwise show only numbers.
        SCOPED_TRACE(c.what);
        Vector2 got = GameStick(c.raw);
        EXPECT_NEAR(got.x, c.want.x, 1e-5f);
        EXPECT_NEAR(got.y, c.want.y, 1e-5f);
    }
}

// Drives the world's input by hand, frame by frame, without ticking the world.
class BindingsTest : public test::WorldTest {
protected:
    // One frame: raw state set by `set`, then the bindings resolve it (as World::Tick does first).
    void Step(const std::function<void(InputState&)>& set = {}) {
        InputState& in = world.input();
        // The order matters: the frame is opened first, raw changes go in between, and resolving
        // comes last so that the actions reflect them. Raw state that is not touched carries over,
        // so a key stays down until a later step lifts it.
        in.BeginFrame();
        // Step() without an argument just lets a frame pass; calling an empty std::function would
        // throw.
        if (set) set(in);
        in.ResolveActions();
    }
    // A connected pad to set controls on. SetGamepad takes the whole state, so handing over a
    // fresh one also lets go of everything held before.
    GamepadState Pad() {
        GamepadState pad;
        pad.connected = true;
        return pad;
    }
    // A read-only view for the checks; changes go through Step or world.input().
    const InputState& in() { return world.input(); }
};

TEST_F(BindingsTest, TheGameBindingsAssetIsClean) {
    const auto* bindings = Assets::Load<InputBindings>(InputBindings::kDefaultPath);
    ASSERT_NE(bindings, nullptr);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(bindings->Problems().empty()) << bindings->Problems().front();
}

// Each row is compared against the whole list of names, so an action lit by mistake fails just as
// a missing one does.
TEST_F(BindingsTest, PadControlsLightTheirActionsOnly) {
    const std::vector<std::string> all = {"roll",  "use", "reload", "nextWeapon", "previousWeapon",
                                          "pause", "map", "fire",   "back",       "weaponToFront"};
    struct Case {
        const char* what;
        PadButton button;  // Count: none
        // The left trigger rows put the press point between 0.3, which does nothing, and 0.6,
        // which rolls.
        float leftTrigger, rightTrigger;
        std::vector<std::string> held;
    } cases[] = {
        {"A rolls and confirms", PadButton::South, 0, 0, {"roll", "confirm"}},
        {"left trigger past half", PadButton::Count, 0.6f, 0, {"roll"}},
        {"left trigger barely touched", PadButton::Count, 0.3f, 0, {}},
        {"Y", PadButton::North, 0, 0, {"use"}},
        {"X", PadButton::West, 0, 0, {"reload"}},
        {"right shoulder", PadButton::RightShoulder, 0, 0, {"nextWeapon"}},
        {"left shoulder", PadButton::LeftShoulder, 0, 0, {"previousWeapon"}},
        {"Start", PadButton::Start, 0, 0, {"pause"}},
        {"Back", PadButton::Back, 0, 0, {"map"}},
        {"B goes back", PadButton::East, 0, 0, {"back"}},
        {"the right stick pressed in", PadButton::RightStick, 0, 0, {"weaponToFront"}},
        {"right trigger", PadButton::Count, 0, 1, {"fire"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamepadState pad = Pad();
        // Count is not a real button and must not be used as an index.
        if (c.button != PadButton::Count) pad.buttons[size_t(c.button)] = true;
        pad.leftTrigger = c.leftTrigger;
        pad.rightTrigger = c.rightTrigger;
        Step([&](InputState& s) { s.SetGamepad(pad); });
        for (const std::string& name : all) {
            bool want = std::find(c.held.begin(), c.held.end(), name) != c.held.end();
            EXPECT_EQ(in().GetButton(name), want) << name;
        }
        // Lets go of everything, so the next row starts from a resting pad.
        Step([&](InputState& s) { s.SetGamepad(Pad()); });
    }
}

// Presses everything in a single frame, so each check also shows that one input does not drown out
// another.
TEST_F(BindingsTest, KeysMouseAndWheelPressTheirActions) {
    Step([](InputState& s) {
        s.SetKey(Key::W, true);
        s.SetKey(Key::D, true);
        s.SetKey(Key::Digit0, true);
        s.SetKey(Key::Minus, true);
        s.SetMouseButton(1, true);
        // Positive y is a turn upwards, which is bound to nextWeapon.
        s.AddWheel({0, 1});
    });
    EXPECT_EQ(in().Stick("move"), (Vector2{1, 1})) << "two keys give a full diagonal; the reader scales it";
    EXPECT_TRUE(in().GetButtonDown("weapon10")) << "digit 0 is weapon 10";
    EXPECT_TRUE(in().GetButtonDown("weaponToFront"));
    EXPECT_TRUE(in().GetButtonDown("roll")) << "the secondary mouse button rolls";
    EXPECT_TRUE(in().GetButtonDown("nextWeapon")) << "the wheel turned up";
    // Only W is lifted; D is still down from the step before, which leaves (1, 0). The wheel is
    // not turned again, so its press ends by itself.
    Step([](InputState& s) { s.SetKey(Key::W, false); });
    EXPECT_EQ(in().Stick("move"), (Vector2{1, 0}));
    EXPECT_TRUE(in().GetButtonUp("nextWeapon")) << "a wheel turn is one frame's press";
}

// An action is held while at least one source holds it, and a stick takes its value from one
// source instead of adding them up.
TEST_F(BindingsTest, ReleasingOneDeviceNeverCancelsAnotherThatStillHolds) {
    GamepadState pad = Pad();
    pad.buttons[size_t(PadButton::South)] = true;
    pad.leftStick = {1, 0};
    Step([&](InputState& s) {
        s.SetGamepad(pad);
        s.SetKey(Key::Space, true);
        s.SetStick("move", {0, 0.5f}, InputSource::Touch);
    });
    EXPECT_TRUE(in().GetButtonDown("roll"));
    // The pad's push is 1 long and the finger's 0.5, so the pad wins outright; a sum would have
    // given (1, 0.5).
    EXPECT_EQ(in().Stick("move"), (Vector2{1, 0})) << "the longest push wins";
    // The pad is not set again here, so its button counts as still pressed.
    Step([&](InputState& s) { s.SetKey(Key::Space, false); });
    EXPECT_TRUE(in().GetButton("roll")) << "the pad still holds it";
    EXPECT_FALSE(in().GetButtonDown("roll")) << "and it was never let go";
    pad = Pad();
    Step([&](InputState& s) { s.SetGamepad(pad); });
    EXPECT_TRUE(in().GetButtonUp("roll"));
    // The touch stick was set two steps earlier and has been waiting behind the pad's longer push.
    EXPECT_EQ(in().Stick("move"), (Vector2{0, 0.5f})) << "the pad let go; the finger still holds";
}

TEST_F(BindingsTest, AnOnScreenTapInsideOneFrameIsSeenAsAPressThenARelease) {
    // Both changes are queued before any frame runs. Applied together, the release would wipe out
    // the press and the tap would be lost, so they are spread out: the first Step shows the press
    // and the second the release.
    world.input().SetButtonNextFrame("use", true, InputSource::Touch);
    world.input().SetButtonNextFrame("use", false, InputSource::Touch);
    EXPECT_FALSE(in().GetButton("use")) << "nothing changes inside the frame that pressed it";
    Step();
    EXPECT_TRUE(in().GetButtonDown("use"));
    Step();
    EXPECT_TRUE(in().GetButtonUp("use"));
}

// The steps build on each other: each one uses another device and checks that the answer moves
// with it, so their order cannot be changed freely.
TEST_F(BindingsTest, TheLastDeviceUsedDecidesTouchControlsAndPointerAim) {
    EXPECT_FALSE(in().touchControlsWanted()) << "a desktop starts without them";
    Step([](InputState& s) { s.TouchDown(1, {10, 10}); });
    EXPECT_TRUE(in().touchControlsWanted()) << "the first touch shows them";
    Step([](InputState& s) { s.SetPointerPosition({200, 100}); });
    EXPECT_FALSE(in().touchControlsWanted()) << "the mouse hides them";
    EXPECT_TRUE(in().pointerAims()) << "and aim follows the pointer";
    // This one call changes both answers, because the stick comes from a touch source: aim leaves
    // the pointer and the touch controls return.
    Step([](InputState& s) { s.SetStick("look", {1, 0}, InputSource::Touch); });
    EXPECT_FALSE(in().pointerAims()) << "a look stick takes the aim back";
    EXPECT_TRUE(in().touchControlsWanted());

    // A separate state that has seen no touch and no frame, so the answer can come only from the
    // primary device.
    InputState phone;
    phone.SetPrimaryDevice(InputDeviceKind::Touch);
    EXPECT_TRUE(phone.touchControlsWanted()) << "a phone shows them from the start";
}

// The misspelt names are still valid text for their fields, so the asset loads and only Problems()
// finds them.
TEST_F(BindingsTest, UnknownNamesInBindingsAreReported) {
    WriteAsset("data/input/Broken.json", R"({
      "actions": [ { "action": "roll", "keys": ["Spcae"], "mouse": [7], "pad": ["Triangle"], "wheel": "sideways" } ],
      "sticks": [ { "stick": "move", "up": ["Upp"], "pad": "middle" } ] })");
    const auto* broken = Assets::Load<InputBindings>("data/input/Broken.json");
    ASSERT_NE(broken, nullptr);
    std::vector<std::string> problems = broken->Problems();
    // One problem for each bad name: Spcae, 7, Triangle, sideways, Upp and middle. An ASSERT,
    // because index 5 is read below.
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0], "action roll: unknown key Spcae");
    // Actions are reported before sticks, so the pad stick comes last.
    EXPECT_EQ(problems[5], "stick move: unknown pad stick middle");
}

}  // namespace
}  // namespace mh
