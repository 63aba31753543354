/*
 * Builds a frame-ordered list of input events and plays it into an InputState one frame at a time.
 * The chained builder calls and the JSON reader both end in Add, which keeps the list sorted as it
 * grows. Apply finds a frame's events by binary search and turns each into the setter call a
 * device would make. It keeps no playback position, so one script can be applied from any frame,
 * or more than once.
 */
#include "platform/headless/InputScript.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/runtime/JsonFieldReader.h"

namespace mh {

// Inserts behind events already on the same frame: with events at 1, 5 and 5, another 5 lands at
// index 3. Events of one frame therefore play in the order they were added, and the binary search
// in Apply can rely on the sorting.
void InputScript::Add(Event e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](uint64_t f, const Event& x) { return f < x.frame; });
    events_.insert(at, std::move(e));
}

InputScript& InputScript::Key(uint64_t frame, mh::Key key, bool down) {
    Add({frame, Kind::Key, key, 0, down, {}, {}});
    return *this;
}

InputScript& InputScript::Press(uint64_t frame, mh::Key key, uint64_t frames) {
    Key(frame, key, true);
    // At least one frame must lie between down and up. With frames 0, a press on 30 is released on
    // 31; if both fell on 30, the release would overwrite the press before any reader saw it.
    return Key(frame + std::max<uint64_t>(frames, 1), key, false);
}

InputScript& InputScript::MouseButton(uint64_t frame, int button, bool down) {
    Add({frame, Kind::Mouse, mh::Key::None, button, down, {}, {}});
    return *this;
}

InputScript& InputScript::Pointer(uint64_t frame, Vector2 p) {
    Add({frame, Kind::Pointer, mh::Key::None, 0, false, p, {}});
    return *this;
}

InputScript& InputScript::Wheel(uint64_t frame, Vector2 d) {
    Add({frame, Kind::Wheel, mh::Key::None, 0, false, d, {}});
    return *this;
}

InputScript& InputScript::Stick(uint64_t frame, std::string name, Vector2 v) {
    Add({frame, Kind::Stick, mh::Key::None, 0, false, v, std::move(name)});
    return *this;
}

InputScript& InputScript::Touch(uint64_t frame, int64_t fingerId, Vector2 p, bool down) {
    Add({frame, Kind::Touch, mh::Key::None, 0, down, p, {}, fingerId});
    return *this;
}

InputScript& InputScript::Button(uint64_t frame, std::string action, bool down) {
    Add({frame, Kind::Button, mh::Key::None, 0, down, {}, std::move(action)});
    return *this;
}

InputScript& InputScript::Text(uint64_t frame, std::string utf8) {
    Add({frame, Kind::Text, mh::Key::None, 0, false, {}, std::move(utf8)});
    return *this;
}

void InputScript::Apply(uint64_t frame, InputState& state) const {
    // The first event not before the frame. If the frame has no events, this points at a later one
    // or at the end, and the loop stops at once.
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const Event& x, uint64_t f) { return x.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        switch (it->kind) {
            case Kind::Key:
                state.SetKey(it->key, it->down);
                break;
            case Kind::Mouse:
                state.SetMouseButton(it->button, it->down);
                break;
            case Kind::Pointer:
                state.SetPointerPosition(it->value);
                break;
            case Kind::Wheel:
                state.AddWheel(it->value);
                break;
            case Kind::Stick:
                state.SetStick(it->stick, it->value);
                break;
            case Kind::Touch:
                // A repeated down moves the finger, because TouchDown hands a finger that is
                // already on the screen to TouchMove.
                if (it->down)
                    state.TouchDown(it->finger, it->value);
                else
                    state.TouchUp(it->finger, it->value);
                break;
            case Kind::Text:
                // Text events and action buttons carry their string in the same field as a stick's
                // name.
                state.AddTypedText(it->stick);
                break;
            case Kind::Button:
                state.SetButton(it->stick, it->down, InputSource::Script);
                break;
        }
    }
}

uint64_t InputScript::lastFrame() const {
    // The list is sorted, so the last element has the highest frame. An empty script gives 0,
    // which lies before the first counted frame.
    return events_.empty() ? 0 : events_.back().frame;
}

std::optional<InputScript> InputScript::FromJson(std::string_view text, std::string& error) {
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // turns into an error message.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        error = "expected { \"events\": [ ... ] }";
        return std::nullopt;
    }
    InputScript script;
    // Accepts exactly two numbers and writes out only when both convert. y is read only after x
    // succeeded, so v[1] is never touched on a value that is not a two-element array.
    auto vec = [](const nlohmann::json& v, Vector2& out) {
        // Through ToFloat: 1e300 narrowed to a float unchecked is undefined.
        std::optional<float> x = v.is_array() && v.size() == 2 ? json_numbers::ToFloat(v[0]) : std::nullopt;
        std::optional<float> y = x ? json_numbers::ToFloat(v[1]) : std::nullopt;
        if (!y) return false;
        out = {*x, *y};
        return true;
    };
    size_t i = 0;
    for (const auto& e : j["events"]) {
        std::string where = "events[" + std::to_string(i++) + "]";
        // Negative and fractional frames are refused here, since neither is stored as an unsigned
        // number. The index in the message counts from 0, so the third event is reported as
        // events[2].
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_unsigned()) {
            error = where + ": needs a frame number";
            return std::nullopt;
        }
        uint64_t frame = e["frame"].get<uint64_t>();
        if (e.contains("down") && !e["down"].is_boolean()) {
            error = where + ": down must be true or false";
            return std::nullopt;
        }
        // A missing down means pressed or landed. The type test above must come first, because
        // value() throws when the field holds something other than a boolean.
        bool down = e.value("down", true);
        Vector2 v;
        // The first form that matches wins, so an event holding both key and mouse adds only the
        // key. A form whose value has the wrong shape, such as a pointer with three numbers, falls
        // through to the later ones and normally ends in the error below.
        if (e.contains("key") && e["key"].is_string()) {
            mh::Key k = KeyFromName(e["key"].get<std::string>());
            if (k == mh::Key::None) {
                error = where + ": unknown key " + e["key"].get<std::string>();
                return std::nullopt;
            }
            script.Key(frame, k, down);
        } else if (e.contains("mouse") && e["mouse"].is_number_integer()) {
            script.MouseButton(frame, e["mouse"].get<int>(), down);
        } else if (e.contains("pointer") && vec(e["pointer"], v)) {
            script.Pointer(frame, v);
        } else if (e.contains("wheel") && vec(e["wheel"], v)) {
            script.Wheel(frame, v);
        } else if (e.contains("stick") && e["stick"].is_string() && e.contains("value") &&
                   vec(e["value"], v)) {
            script.Stick(frame, e["stick"].get<std::string>(), v);
        } else if (e.contains("touch") && e["touch"].is_number_integer() && e.contains("position") &&
                   vec(e["position"], v)) {
            script.Touch(frame, e["touch"].get<int64_t>(), v, down);
        } else if (e.contains("text") && e["text"].is_string()) {
            script.Text(frame, e["text"].get<std::string>());
        } else if (e.contains("button") && e["button"].is_string()) {
            script.Button(frame, e["button"].get<std::string>(), down);
        } else {
            error = where + ": expected a key, mouse, pointer, wheel, stick, button, touch or text event";
            return std::nullopt;
        }
    }
    return script;
}

}  // namespace mh
