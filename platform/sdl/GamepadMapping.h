#pragma once
// What a game controller means to the game: a pure function from the pad's state to the sticks and named
// buttons of InputState, so the mapping can be checked without a pad (the SDL backend reads the state).
//
//   left stick (or the d-pad while it rests)  → stick "move"
//   right stick                               → stick "look" (aims, and fires while pushed)
//   A, left trigger                           → "roll"        X → "reload"        Y → "use"
//   right shoulder → "nextWeapon"      left shoulder → "previousWeapon"
//   Start → "pause"        Back → "map"        right trigger → "fire"
//
// Sticks have a round dead zone: inside it they read zero, beyond it the reading is stretched so it still
// runs smoothly from 0 at the edge of the zone to 1 at the rim, never longer than 1. The pad's y points
// down, the game's up.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Math.h"

namespace mh {

enum class PadButton : uint8_t {
    South,  // A on an Xbox pad, cross on a PlayStation one
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

struct GamepadState {
    Vector2 leftStick, rightStick;            // −1 … 1 each way, y down
    float leftTrigger = 0, rightTrigger = 0;  // 0 … 1
    std::array<bool, size_t(PadButton::Count)> buttons{};

    bool Held(PadButton b) const { return buttons[size_t(b)]; }
};

inline constexpr float kStickDeadZone = 0.2f;
inline constexpr float kTriggerPressed = 0.5f;

// The named buttons a pad drives, in a fixed order.
inline constexpr std::array<std::string_view, 8> kGamepadButtonNames = {
    "roll", "use", "reload", "nextWeapon", "previousWeapon", "pause", "map", "fire"};

struct GamepadActions {
    Vector2 move, look;                                      // y up, length at most 1
    std::array<bool, kGamepadButtonNames.size()> buttons{};  // parallel to kGamepadButtonNames

    bool Held(std::string_view name) const;
};

Vector2 ApplyDeadZone(Vector2 raw, float deadZone = kStickDeadZone);
GamepadActions MapGamepad(const GamepadState& state, float deadZone = kStickDeadZone);

}  // namespace mh
