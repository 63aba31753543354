/*
 * Turns raw pad readings into sticks of length 0 to 1 with y up, and finds buttons by name.
 */
#include "platform/input/Gamepad.h"

#include <algorithm>
#include <cmath>

namespace mh {

namespace {
// The index is the PadButton value, so the order must follow the enum; the assertion below checks
// only the count.
constexpr std::string_view kPadButtonNames[] = {
    "South", "East",   "West",     "North",    "LeftShoulder", "RightShoulder", "Back",
    "Start", "DpadUp", "DpadDown", "DpadLeft", "DpadRight",    "LeftStick",     "RightStick"};
static_assert(std::size(kPadButtonNames) == size_t(PadButton::Count));
}  // namespace

PadButton PadButtonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
        if (kPadButtonNames[i] == name) return PadButton(i);
    return PadButton::Count;
}

Vector2 ApplyDeadZone(Vector2 raw, float deadZone) {
    float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    // Written as a negation so that a NaN length also reads as zero. A zone of 1 or more would
    // make the divisor below zero or negative.
    if (!(length > deadZone) || deadZone >= 1) return {};
    // With a zone of 0.2, a push of 0.6 gives 0.4 / 0.8 = 0.5.
    float stretched = std::min((length - deadZone) / (1 - deadZone), 1.f);
    return {raw.x / length * stretched, raw.y / length * stretched};
}

Vector2 GameStick(Vector2 raw, float deadZone) {
    Vector2 v = ApplyDeadZone(raw, deadZone);
    return {v.x, -v.y};
}

Vector2 DpadStick(const GamepadState& s) {
    // Opposite directions cancel; right with up gives (1, 1), scaled to about (0.71, 0.71).
    Vector2 pad{float(s.Held(PadButton::DpadRight)) - float(s.Held(PadButton::DpadLeft)),
                float(s.Held(PadButton::DpadUp)) - float(s.Held(PadButton::DpadDown))};
    float length = std::sqrt(pad.x * pad.x + pad.y * pad.y);
    return length > 0 ? Vector2{pad.x / length, pad.y / length} : Vector2{};
}

}  // namespace mh
