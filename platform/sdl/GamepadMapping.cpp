/*
 * Turns one snapshot of a pad into the game's sticks and named buttons, keeping nothing between
 * calls. MapGamepad sends both sticks through ApplyDeadZone and flips their y, falls back to the
 * d-pad for movement, and fills a button array that GamepadActions::Held later searches by name.
 */
#include "platform/sdl/GamepadMapping.h"

#include <algorithm>
#include <cmath>

namespace mh {

bool GamepadActions::Held(std::string_view name) const {
    for (size_t i = 0; i < kGamepadButtonNames.size(); ++i)
        if (kGamepadButtonNames[i] == name) return buttons[i];
    // A name the pad does not drive reads as not held.
    return false;
}

Vector2 ApplyDeadZone(Vector2 raw, float deadZone) {
    float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    // Past this line the length is above zero and the zone below 1, so neither division below can
    // be by zero. A NaN length also ends here.
    if (!(length > deadZone) || deadZone >= 1) return {};
    // With a zone of 0.2, a push of 0.6 becomes 0.4 / 0.8 = 0.5. A corner push of length 1.41
    // would give about 1.5 and is cut to 1.
    float stretched = std::min((length - deadZone) / (1 - deadZone), 1.f);
    return {raw.x / length * stretched, raw.y / length * stretched};
}

GamepadActions MapGamepad(const GamepadState& s, float deadZone) {
    GamepadActions a;
    Vector2 left = ApplyDeadZone(s.leftStick, deadZone);
    a.move = {left.x, -left.y};
    // Comparing with exact zero works because the dead zone returns exact zeros for a resting
    // stick.
    if (a.move.x == 0 && a.move.y == 0) {
        // Opposite directions held together cancel out.
        Vector2 pad{float(s.Held(PadButton::DpadRight)) - float(s.Held(PadButton::DpadLeft)),
                    float(s.Held(PadButton::DpadUp)) - float(s.Held(PadButton::DpadDown))};
        // Diagonals are as long as straight pushes.
        float length = std::sqrt(pad.x * pad.x + pad.y * pad.y);
        if (length > 0) a.move = {pad.x / length, pad.y / length};
    }
    Vector2 right = ApplyDeadZone(s.rightStick, deadZone);
    a.look = {right.x, -right.y};

    // The order must follow kGamepadButtonNames; the assertion below compares the counts, not the
    // meaning.
    const bool held[] = {
        s.Held(PadButton::South) || s.leftTrigger >= kTriggerPressed,  // roll
        s.Held(PadButton::North),                                      // use
        s.Held(PadButton::West),                                       // reload
        s.Held(PadButton::RightShoulder),                              // nextWeapon
        s.Held(PadButton::LeftShoulder),                               // previousWeapon
        s.Held(PadButton::Start),                                      // pause
        s.Held(PadButton::Back),                                       // map
        s.rightTrigger >= kTriggerPressed,                             // fire
    };
    static_assert(std::size(held) == kGamepadButtonNames.size());
    std::copy(std::begin(held), std::end(held), a.buttons.begin());
    return a;
}

}  // namespace mh
