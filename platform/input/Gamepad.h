#pragma once
// A game controller as the input sees it: a standard pad layout (SDL's game controller layout on the
// desktop, the browser's standard gamepad on the web), its sticks with y pointing down as pads report
// them, triggers 0 … 1 and the buttons. The bindings asset (InputBindings.h) says what each part does.
//
// Sticks have a round dead zone: inside it they read zero, beyond it the reading is stretched so it still
// runs smoothly from 0 at the edge of the zone to 1 at the rim, never longer than 1.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/runtime/Math.h"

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
    LeftStick,  // the sticks pressed in
    RightStick,
    Count
};

// The button's name as the bindings write it ("South", "RightShoulder"); Count if unknown. The triggers
// are named "LeftTrigger" and "RightTrigger" there too (see PadInput).
PadButton PadButtonFromName(std::string_view name);

struct GamepadState {
    Vector2 leftStick, rightStick;            // −1 … 1 each way, y down
    float leftTrigger = 0, rightTrigger = 0;  // 0 … 1
    std::array<bool, size_t(PadButton::Count)> buttons{};
    bool connected = false;

    bool Held(PadButton b) const { return buttons[size_t(b)]; }
};

inline constexpr float kStickDeadZone = 0.2f;
inline constexpr float kTriggerPressed = 0.5f;

Vector2 ApplyDeadZone(Vector2 raw, float deadZone = kStickDeadZone);
// A stick after the dead zone, y up as the game counts it.
Vector2 GameStick(Vector2 raw, float deadZone = kStickDeadZone);
// The d-pad as a stick (diagonals as long as straight pushes), y up.
Vector2 DpadStick(const GamepadState& state);

}  // namespace mh
