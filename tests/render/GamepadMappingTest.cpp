// A pad's state to the game's sticks and named buttons, and named buttons as InputState keeps them.

#include "platform/sdl/GamepadMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/Input.h"

namespace mh {
namespace {

// The dead zone is measured on the stick's length, 0.2 here, and what lies beyond is stretched
// back over 0 to 1: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The drift row is about 0.16 long, so it
// reads as rest.
TEST(GamepadMappingTest, SticksHaveARoundDeadZoneAndPointUp) {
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
        SCOPED_TRACE(c.what);
        GamepadState s;
        // Both sticks get the same reading, so one table holds them to the same rule.
        s.leftStick = c.raw;
        s.rightStick = c.raw;
        GamepadActions a = MapGamepad(s);
        EXPECT_NEAR(a.move.x, c.want.x, 1e-5f);
        EXPECT_NEAR(a.move.y, c.want.y, 1e-5f);
        EXPECT_NEAR(a.look.x, c.want.x, 1e-5f);
        EXPECT_NEAR(a.look.y, c.want.y, 1e-5f);
    }
}

// Two d-pad directions together make a move of length 1, about (-0.71, 0.71), so a diagonal is no
// faster than a straight.
TEST(GamepadMappingTest, TheDpadMovesOnlyWhileTheLeftStickRests) {
    GamepadState s;
    s.buttons[size_t(PadButton::DpadUp)] = true;
    s.buttons[size_t(PadButton::DpadLeft)] = true;
    GamepadActions a = MapGamepad(s);
    EXPECT_NEAR(a.move.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(a.move.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(a.look, Vector2{}) << "the d-pad never aims";

    // The d-pad buttons are still down. Once the stick leaves its dead zone it takes over whole,
    // so y must be exactly 0 with no d-pad up mixed in.
    s.leftStick = {0.6f, 0};
    a = MapGamepad(s);
    EXPECT_NEAR(a.move.x, 0.5f, 1e-5f);
    EXPECT_EQ(a.move.y, 0);
}

// A trigger is analogue but its button is not: 0.3 on the left one leaves roll up and 0.6 holds
// it.
TEST(GamepadMappingTest, PadButtonsAndTriggersLightTheirNamedButtonsOnly) {
    struct Case {
        const char* what;
        PadButton button;  // Count: none
        float leftTrigger, rightTrigger;
        std::vector<std::string_view> held;
    } cases[] = {
        {"A", PadButton::South, 0, 0, {"roll"}},
        {"left trigger past half", PadButton::Count, 0.6f, 0, {"roll"}},
        {"left trigger barely touched", PadButton::Count, 0.3f, 0, {}},
        {"Y", PadButton::North, 0, 0, {"use"}},
        {"X", PadButton::West, 0, 0, {"reload"}},
        {"right shoulder", PadButton::RightShoulder, 0, 0, {"nextWeapon"}},
        {"left shoulder", PadButton::LeftShoulder, 0, 0, {"previousWeapon"}},
        {"Start", PadButton::Start, 0, 0, {"pause"}},
        {"Back", PadButton::Back, 0, 0, {"map"}},
        {"right trigger", PadButton::Count, 0, 1, {"fire"}},
        {"B does nothing in play", PadButton::East, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamepadState s;
        // Count means no button in this table, so it must not be used as an index.
        if (c.button != PadButton::Count) s.buttons[size_t(c.button)] = true;
        s.leftTrigger = c.leftTrigger;
        s.rightTrigger = c.rightTrigger;
        GamepadActions a = MapGamepad(s);
        // Goes through the whole list of names, not just the expected ones, so a button that
        // lights a second action fails its row.
        for (std::string_view name : kGamepadButtonNames) {
            bool want = std::find(c.held.begin(), c.held.end(), name) != c.held.end();
            EXPECT_EQ(a.Held(name), want) << name;
        }
    }
}

// Each frame calls BeginFrame first and sets the buttons after it. Down and up come from the
// change between two frames, so setting true again while held gives no second press.
TEST(NamedButtonTest, GoDownAndUpLikeKeys) {
    InputState in;
    EXPECT_FALSE(in.GetButton("roll")) << "a button nobody has set is up";
    in.BeginFrame();
    in.SetButton("roll", true);
    EXPECT_TRUE(in.GetButton("roll"));
    EXPECT_TRUE(in.GetButtonDown("roll"));
    EXPECT_FALSE(in.GetButtonDown("use"));
    in.BeginFrame();
    in.SetButton("roll", true);
    EXPECT_TRUE(in.GetButton("roll"));
    EXPECT_FALSE(in.GetButtonDown("roll")) << "held, not pressed again";
    in.BeginFrame();
    in.SetButton("roll", false);
    EXPECT_TRUE(in.GetButtonUp("roll"));
    // Nothing is set in this frame; BeginFrame alone must end the release.
    in.BeginFrame();
    EXPECT_FALSE(in.GetButtonUp("roll")) << "released only in the frame it went up";
}

}  // namespace
}  // namespace mh
