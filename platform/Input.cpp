#include "platform/Input.h"

#include "platform/World.h"

namespace mh {

namespace {
constexpr std::string_view kKeyNames[] = {
    "None",   "A",      "B",      "C",      "D",      "E",      "F",      "G",      "H",      "I",
    "J",      "K",      "L",      "M",      "N",      "O",      "P",      "Q",      "R",      "S",
    "T",      "U",      "V",      "W",      "X",      "Y",      "Z",      "Digit0", "Digit1", "Digit2",
    "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9", "Up",     "Down",   "Left",
    "Right",  "Escape", "Tab",    "Return", "Space",  "Backspace", "LeftShift", "RightShift", "LeftControl"};
static_assert(std::size(kKeyNames) == size_t(Key::Count));

const InputState& S() { return World::Current().input(); }
}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return Key(i);
    return Key::None;
}

std::string_view KeyName(Key key) { return size_t(key) < std::size(kKeyNames) ? kKeyNames[size_t(key)] : "None"; }

void InputState::BeginFrame() {
    previousKeys_ = keys_;
    previousMouse_ = mouse_;
    wheel_ = {};
}

Vector2 InputState::Stick(std::string_view name) const {
    auto it = sticks_.find(name);
    return it == sticks_.end() ? Vector2{} : it->second;
}

bool Input::GetKey(Key key) { return S().GetKey(key); }
bool Input::GetKeyDown(Key key) { return S().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return S().GetKeyUp(key); }
bool Input::GetMouseButton(int b) { return S().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return S().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return S().GetMouseButtonUp(b); }
Vector2 Input::mousePosition() { return S().pointerPosition(); }
Vector2 Input::mouseScrollDelta() { return S().wheelDelta(); }
Vector2 Input::Stick(std::string_view name) { return S().Stick(name); }
void Input::SetCursorVisible(bool visible) { World::Current().input().SetPointerVisible(visible); }
bool Input::cursorVisible() { return S().pointerVisible(); }

}  // namespace mh
