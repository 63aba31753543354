#pragma once
// What the player did this frame, as game code reads it.
//
// Game code reads actions: named buttons ("fire", "roll", "use", "reload", "nextWeapon", "previousWeapon",
// "weapon1" … "weapon10", "weaponToFront", "pause", "map", "confirm", "back") and named sticks ("move",
// "look", components −1 … 1). Every device writes the same actions, each under its own InputSource:
//   - the keyboard, the mouse and gamepads through the bindings asset (InputBindings.h), resolved from
//     their raw state at the start of every frame;
//   - on-screen sticks and buttons (touch), and scripts, directly.
// The parts merge when read: a button is held while any source holds it, and a stick reads the longest
// vector any source gives it (of equally long ones, the most recently pushed). So letting go on one device
// never cancels another that is still held.
//
// Raw keys, mouse buttons, the pointer, touches and typed text stay readable for the interface (text
// fields, buttons under a finger) and for developer tools.
//
// The input also remembers which kind of device the player last used, so the interface can show the
// on-screen controls to touch players and hide them from mouse and keyboard players, and aim follows the
// pointer once the mouse has moved.
//
// Backends fill an InputState before each frame (InputDevice.h); InputState::BeginFrame runs first.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/runtime/Math.h"

namespace mh {

struct InputBindings;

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
    Minus,
    F1,
    F2,
    F3,
    F4,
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

// Who wrote a part of the input; each keeps its own buttons and sticks.
enum class InputSource : uint8_t { Keyboard, Mouse, Touch, Gamepad, Script, Count };

// The kind of device the player used last, for what the interface shows.
enum class InputDeviceKind : uint8_t { None, KeyboardMouse, Touch, Gamepad };

class InputState {
public:
    // Moves this frame's state to the previous one; call once before applying the frame's events.
    void BeginFrame();
    // Turns the raw keyboard, mouse and gamepad state into actions through the bindings (the asset
    // "data/input/Bindings.json" unless others are set). World::Tick calls it first thing in a frame.
    void ResolveActions();
    void SetBindings(const InputBindings* bindings) {
        bindings_ = bindings;
        bindingsLoaded_ = true;
    }

    void SetKey(Key key, bool down);
    void SetMouseButton(int button, bool down);
    void SetPointerPosition(Vector2 screenPixels);
    void AddWheel(Vector2 delta) { wheel_ += delta; }
    // The pads' state as one pad (sticks from whichever is pushed furthest, buttons from any).
    void SetGamepad(const GamepadState& state);
    // An action button held or not by one source. Like keys, it went down (or up) this frame when the
    // merged value changed since the last frame.
    void SetButton(std::string_view name, bool down, InputSource source = InputSource::Script);
    // The same from code that runs inside a frame (on-screen buttons): the change shows from the next
    // frame on, as a device's would, so every reader sees the press whatever order components run in. A
    // press and release inside one frame still shows as a press, then a release a frame later.
    void SetButtonNextFrame(std::string_view name, bool down, InputSource source);
    // Whether one source holds the button (a reader that must tell the mouse's fire from a pad's).
    bool GetButtonFrom(std::string_view name, InputSource source) const;
    // One source's part of a stick, and the names of every action any source has touched (recordings
    // of a run read what a device wrote through these).
    Vector2 StickFrom(std::string_view name, InputSource source) const;
    std::vector<std::string_view> ActionNames() const;
    // An action stick's value from one source (components −1 … 1).
    void SetStick(std::string_view name, Vector2 value, InputSource source = InputSource::Script);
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
    // The platform's own kind of device (a phone starts with its touch controls shown).
    void SetPrimaryDevice(InputDeviceKind kind);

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
    const GamepadState& gamepad() const { return pad_; }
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

    // The device the player used last (None before any use).
    InputDeviceKind lastDevice() const { return lastDevice_; }
    // The on-screen controls are for this player: the platform is a touch one and nothing else was used
    // since, or the screen was touched more recently than the mouse, keyboard or a pad.
    bool touchControlsWanted() const;
    // The mouse pointer has moved since the player last used another way to aim: aim follows it.
    bool pointerAims() const { return pointerAims_; }
    // The pointer has moved at least once, so there is a pointer to draw.
    bool pointerHasMoved() const { return pointerHasMoved_; }

private:
    void Used(InputDeviceKind kind) { lastDevice_ = kind; }

    std::array<bool, size_t(Key::Count)> keys_{}, previousKeys_{};
    std::array<bool, kMouseButtonCount> mouse_{}, previousMouse_{};
    Vector2 pointer_{};
    bool pointerHasMoved_ = false;
    bool pointerAims_ = false;
    Vector2 wheel_{};
    GamepadState pad_{};
    struct NamedButton {
        std::string name;
        uint8_t heldBy = 0;    // one bit per InputSource
        uint8_t previous = 0;  // heldBy at the end of the last frame
    };
    struct NamedStick {
        std::string name;
        std::array<Vector2, size_t(InputSource::Count)> bySource{};
        std::array<uint32_t, size_t(InputSource::Count)> pushedAt{};  // when each source last left the centre
    };
    uint32_t pushCount_ = 0;
    static_assert(size_t(InputSource::Count) <= 8);
    const NamedButton* FindButton(std::string_view name) const;
    NamedButton& ButtonNamed(std::string_view name);
    std::vector<NamedButton> buttons_;  // few, so a list beats a map
    std::vector<NamedStick> sticks_;
    struct PendingButton {
        std::string name;
        bool down;
        InputSource source;
    };
    std::vector<PendingButton> pendingButtons_;
    bool pointerVisible_ = true;
    InputDeviceKind lastDevice_ = InputDeviceKind::None;
    InputDeviceKind primaryDevice_ = InputDeviceKind::KeyboardMouse;
    const InputBindings* bindings_ = nullptr;
    bool bindingsLoaded_ = false;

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
    static bool pointerAims();
    static bool touchControlsWanted();
    static Touch GetTouch(int index);
    // Text typed this frame.
    static const std::string& inputString();
};

}  // namespace mh
