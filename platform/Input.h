#pragma once
// What the player did this frame, as game code reads it. Backends fill an InputState before each frame:
// the SDL backend from the devices, the headless backend from a script.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace mh {

enum class Key : uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Tab,
    Return,
    Space,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    Count
};

// The key's name as written in input scripts and bindings ("A", "Digit1", "Escape"); Key::None if unknown.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

inline constexpr int kMouseButtonCount = 3;  // 0 primary, 1 secondary, 2 middle

// One finger on a touch screen. A finger is Began in the frame it lands, Moved or Stationary while it stays,
// and Ended in the frame it lifts; the frame after that it is gone. A finger that lands and lifts inside one
// frame is still Began in that frame and Ended in the next, so no tap is lost.
enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int64_t fingerId = 0;
    Vector2 position{};  // screen pixels, origin at the lower-left corner
    TouchPhase phase = TouchPhase::Began;
};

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
    // A named button held down or not ("roll", "use", "reload", "nextWeapon", "previousWeapon", "pause"),
    // written by gamepads or scripts. Like keys, it went down (or up) this frame when it changed since the
    // last one.
    void SetButton(std::string_view name, bool down);
    void SetPointerVisible(bool visible) { pointerVisible_ = visible; }

    // Fingers, as the backend sees them. Down on a finger that is already down moves it.
    void TouchDown(int64_t fingerId, Vector2 screenPixels);
    void TouchMove(int64_t fingerId, Vector2 screenPixels);
    void TouchUp(int64_t fingerId, Vector2 screenPixels);
    // Text typed this frame (UTF-8, as the system's text input delivers it, composed characters included).
    void AddTypedText(std::string_view utf8) { typedText_ += utf8; }
    // The interface asks for text entry (a focused text field) during the frame; the backend opens the
    // on-screen keyboard while this stays set after the frame. Cleared by BeginFrame.
    void RequestTextInput(Rect screenRect) {
        textInputRequested_ = true;
        textInputRect_ = screenRect;
    }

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
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool pointerVisible() const { return pointerVisible_; }
    // Every finger down this frame or lifted this frame, in the order they landed.
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* FindTouch(int64_t fingerId) const;
    const std::string& typedText() const { return typedText_; }
    bool textInputRequested() const { return textInputRequested_; }
    // Where the focused field is, in screen pixels (for the system to keep it in view).
    Rect textInputRect() const { return textInputRect_; }

private:
    std::array<bool, size_t(Key::Count)> keys_{}, previousKeys_{};
    std::array<bool, kMouseButtonCount> mouse_{}, previousMouse_{};
    Vector2 pointer_{};
    Vector2 wheel_{};
    std::map<std::string, Vector2, std::less<>> sticks_;
    struct NamedButton {
        std::string name;
        bool down = false;
        bool previous = false;
    };
    const NamedButton* FindButton(std::string_view name) const;
    std::vector<NamedButton> buttons_;  // few, so a list beats a map
    bool pointerVisible_ = true;

    enum class TouchChange : uint8_t { Down, Move, Up };
    struct PendingTouch {
        TouchChange change;
        int64_t fingerId;
        Vector2 position;
    };
    Touch* FindTouchMutable(int64_t fingerId);
    std::vector<Touch> touches_;
    // Changes that a finger's phase cannot show this frame (a lift in the frame it landed), for the next.
    std::vector<PendingTouch> pendingTouches_;
    std::string typedText_;
    bool textInputRequested_ = false;
    Rect textInputRect_{};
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
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static void SetCursorVisible(bool visible);
    static bool cursorVisible();
    static int touchCount();
    static Touch GetTouch(int index);
    // Text typed this frame.
    static const std::string& inputString();
};

}  // namespace mh
