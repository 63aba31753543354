#pragma once
// Scripted input for the headless backend: what is pressed, where the pointer is and where the sticks
// point, frame by frame. The same script with the same seed gives the same run.
//
// In code:
//   InputScript s;
//   s.Stick(1, "move", {1, 0}).Stick(90, "move", {0, 0}).Press(30, Key::E).MouseButton(40, 0, true);
// As JSON (tools): { "events": [ { "frame": 1, "stick": "move", "value": [1, 0] },
//                               { "frame": 30, "key": "E", "down": true }, { "frame": 31, "key": "E", "down":
//                               false }, { "frame": 40, "mouse": 0, "down": true }, { "frame": 40, "pointer":
//                               [320, 200] }, { "frame": 50, "wheel": [0, -1] } ] }
// Fingers and typed text: { "frame": 60, "touch": 1, "position": [100, 80], "down": true }  (lands or moves)
//                         { "frame": 64, "touch": 1, "position": [120, 80], "down": false } (lifts there)
//                         { "frame": 70, "text": "Ada" }
// Actions:                { "frame": 80, "button": "fire", "down": true }
// Frames are counted from 1 (the world's frame count during that frame). A held state stays until changed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace mh {

class InputScript {
public:
    InputScript& Key(uint64_t frame, mh::Key key, bool down);
    // Down on frame, up on frame + frames.
    InputScript& Press(uint64_t frame, mh::Key key, uint64_t frames = 1);
    InputScript& MouseButton(uint64_t frame, int button, bool down);
    InputScript& Pointer(uint64_t frame, Vector2 screenPixels);
    InputScript& Wheel(uint64_t frame, Vector2 delta);
    InputScript& Stick(uint64_t frame, std::string name, Vector2 value);
    // A finger landing (or, when it is already down, moving) with down, lifting without.
    InputScript& Touch(uint64_t frame, int64_t fingerId, Vector2 screenPixels, bool down);
    InputScript& Text(uint64_t frame, std::string utf8);
    // An action held (down) or let go, as a device would ("fire", "roll", "pause", …).
    InputScript& Button(uint64_t frame, std::string action, bool down);

    // Applies the events of one frame to the state (after InputState::BeginFrame).
    void Apply(uint64_t frame, InputState& state) const;
    uint64_t lastFrame() const;
    bool empty() const { return events_.empty(); }

    // Parses the JSON form; on failure returns nothing and says why in error.
    static std::optional<InputScript> FromJson(std::string_view text, std::string& error);

private:
    enum class Kind { Key, Mouse, Pointer, Wheel, Stick, Touch, Text, Button };
    struct Event {
        uint64_t frame;
        Kind kind;
        mh::Key key = mh::Key::None;
        int button = 0;
        bool down = false;
        Vector2 value{};
        std::string stick;  // the stick's or action's name, or the typed text
        int64_t finger = 0;
    };
    void Add(Event e);
    std::vector<Event> events_;  // sorted by frame, stable
};

}  // namespace mh
