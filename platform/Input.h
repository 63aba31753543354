#pragma once
// What the player did this frame, as game code reads it. Backends fill an InputState before each frame:
// the SDL backend from the devices, the headless backend from a script.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace mh {

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Up, Down, Left, Right,
    Escape, Tab, Return, Space, Backspace, LeftShift, RightShift, LeftControl,
    Count
};

// The key's name as written in input scripts and bindings ("A", "Digit1", "Escape"); Key::None if unknown.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

inline constexpr int kMouseButtonCount = 3;  // 0 primary, 1 secondary, 2 middle

class InputState {
public:
    // Moves this frame's state to the previous one; call once before applying the frame's events.
    void BeginFrame();

    void SetKey(Key key, bool down) { keys_[size_t(key)] = down; }
    void SetMouseButton(int button, bool down) {
        if (button >= 0 && button < kMouseButtonCount) mouse_[size_t(button)] = down;
    }
    void SetPointerPosition(Vector2 screenPixels) { pointer_ = screenPixels; }
    void AddWheel(Vector2 delta) { wheel_ += delta; }
    // A named analogue vector with components in −1 … 1 ("move", "look"), written by on-screen sticks,
    // gamepads or scripts and read by the controls.
    void SetStick(const std::string& name, Vector2 value) { sticks_[name] = value; }
    void SetPointerVisible(bool visible) { pointerVisible_ = visible; }

    bool GetKey(Key key) const { return keys_[size_t(key)]; }
    bool GetKeyDown(Key key) const { return keys_[size_t(key)] && !previousKeys_[size_t(key)]; }
    bool GetKeyUp(Key key) const { return !keys_[size_t(key)] && previousKeys_[size_t(key)]; }
    bool GetMouseButton(int b) const { return b >= 0 && b < kMouseButtonCount && mouse_[size_t(b)]; }
    bool GetMouseButtonDown(int b) const { return GetMouseButton(b) && !previousMouse_[size_t(b)]; }
    bool GetMouseButtonUp(int b) const {
        return b >= 0 && b < kMouseButtonCount && !mouse_[size_t(b)] && previousMouse_[size_t(b)];
    }
    Vector2 pointerPosition() const { return pointer_; }
    Vector2 wheelDelta() const { return wheel_; }
    Vector2 Stick(std::string_view name) const;
    bool pointerVisible() const { return pointerVisible_; }

private:
    std::array<bool, size_t(Key::Count)> keys_{}, previousKeys_{};
    std::array<bool, kMouseButtonCount> mouse_{}, previousMouse_{};
    Vector2 pointer_{};
    Vector2 wheel_{};
    std::map<std::string, Vector2, std::less<>> sticks_;
    bool pointerVisible_ = true;
};

// The current world's input, for game code.
class Input {
public:
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Screen pixels, origin at the lower-left corner.
    static Vector2 mousePosition();
    static Vector2 mouseScrollDelta();
    static Vector2 Stick(std::string_view name);
    static void SetCursorVisible(bool visible);
    static bool cursorVisible();
};

}  // namespace mh
