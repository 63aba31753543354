/*
 * Turns SDL's event queue into the world's InputState once per frame and carries the interface's
 * wishes back to SDL. Pump comes first: it delivers releases held over from the last frame, drains
 * the queue, merges the gamepads into one state and sets the world's screen size. AfterFrame
 * follows once the interface has run, and uses the layout and scale Pump stored in State to place
 * the text field's box and switch text input and the cursor. In a browser, typed text takes a side
 * road: the page calls MurkholdWebTypedText, which gathers edits in a shared WebTyping until a
 * later Pump plays them out.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/sdl/PixelLayout.h"
#include "platform/sdl/SdlWindow.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's side (web/murkhold-library.js).
extern "C" {
int murkhold_web_touch_screen();
// Fills four floats in the order of the parameter's name, in CSS pixels; Pump passes an array of
// exactly four.
void murkhold_web_safe_insets(float* leftRightTopBottom);
// The box is in window points with y down, the same one SDL is given; on = 0 goes with an all-zero
// box.
void murkhold_web_text_input(int on, double x, double y, double width, double height);
}
#endif

namespace mh {

namespace {

#ifdef __EMSCRIPTEN__
// What the page's text field took since the last frame: a phone's keyboard gives changed text, not keys.
struct WebTyping {
    // Inserted after the backspaces below have been played, so the pair reads as: delete first,
    // then type.
    std::string text;
    int backspaces = 0;
    bool enter = false;
    bool escape = false;
    bool backspacePressed = false;  // in the last frame: released in this one
};
// One instance for the whole program, because the exported C function the page calls has no
// SdlInput to reach; Pump reads and clears the same object.
WebTyping& PendingWebTyping() {
    static WebTyping typing;
    return typing;
}
#endif

// Gives Key::None for a key the game has no name for, and Pump drops those events.
Key KeyOf(SDL_Scancode sc) {
    // Works by distance from A, so Key's letters must stay in one unbroken run from A to Z: SDL's
    // D is A + 3 and becomes Key::A + 3. The digits 1 to 9 below lean on the same rule.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Key(int(Key::A) + (sc - SDL_SCANCODE_A));
    // SDL lists 1 … 9 then 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Key(int(Key::Digit1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_KP_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_F1:
            return Key::F1;
        case SDL_SCANCODE_F2:
            return Key::F2;
        case SDL_SCANCODE_F3:
            return Key::F3;
        case SDL_SCANCODE_F4:
            return Key::F4;
        default:
            return Key::None;
    }
}

// The world numbers buttons left 0, right 1, middle 2, while SDL counts the middle one before the
// right, so the number can't be passed through. Extra buttons give -1.
int MouseButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

GamepadState ReadPad(SDL_GameController* pad) {
    auto axis = [pad](SDL_GameControllerAxis a) {
        // SDL's axes run from -32768 to 32767, so full deflection to the negative side divides to
        // slightly below -1 and is clamped. Stick y keeps SDL's sign, positive downwards.
        return std::clamp(float(SDL_GameControllerGetAxis(pad, a)) / 32767.f, -1.f, 1.f);
    };
    GamepadState s;
    s.leftStick = {axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY)};
    s.rightStick = {axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY)};
    s.leftTrigger = std::max(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.f);
    s.rightTrigger = std::max(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.f);
    s.connected = true;
    static constexpr std::pair<PadButton, SDL_GameControllerButton> kButtons[] = {
        {PadButton::South, SDL_CONTROLLER_BUTTON_A},
        {PadButton::East, SDL_CONTROLLER_BUTTON_B},
        {PadButton::West, SDL_CONTROLLER_BUTTON_X},
        {PadButton::North, SDL_CONTROLLER_BUTTON_Y},
        {PadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {PadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {PadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
        {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
        {PadButton::DpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {PadButton::DpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {PadButton::DpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {PadButton::DpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {PadButton::LeftStick, SDL_CONTROLLER_BUTTON_LEFTSTICK},
        {PadButton::RightStick, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    };
    // The PadButton value is the index into buttons, so the order of the table above does not
    // matter.
    for (auto [ours, theirs] : kButtons)
        s.buttons[size_t(ours)] = SDL_GameControllerGetButton(pad, theirs) != 0;
    return s;
}

// Must pair buttons exactly as kButtons in ReadPad does: this one serves taps from events, the
// table serves held buttons, and a mismatch would make a quick tap act as another button. Count
// stands for "no such button" and must not be used as an index.
PadButton PadButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        default:
            return PadButton::Count;
    }
}

}  // namespace

struct SdlInput::State {
    // Borrowed, not owned: the window has to outlive this object.
    SdlWindow* window = nullptr;
    bool paused = false;
    // The starting -1 equals neither SDL_ENABLE nor SDL_DISABLE, so the first AfterFrame sets the
    // cursor whatever the interface wants.
    int cursorShown = -1;  // as last told to SDL
    // Releases that came in the same frame as their press wait for the next frame, so the press is seen.
    std::vector<Key> pendingKeyUps;
    std::vector<int> pendingButtonUps;
    // Starts false to agree with SdlWindow::Open, which stops SDL's text input; AfterFrame acts
    // only when the wish differs from this.
    bool textInputOn = false;
    // Open pads by SDL instance id, and the pad buttons pressed during this frame's events (a tap shorter
    // than a frame is over when the state is read, but still counts as a press).
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads;
    std::array<bool, size_t(PadButton::Count)> tappedPadButtons{};
    // How the last frame mapped window points to the picture's pixels (for the text field's box).
    PixelLayout layout;
    // For example 2 when a 1280-point window has 2560 drawable pixels. Pump refreshes these each
    // frame and AfterFrame divides by them to get back to points.
    float pixelsPerPointX = 1, pixelsPerPointY = 1;
    int windowHeight = 1;

    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID id);
    void ApplyPads(InputState& input);
};

// Takes a device index, which is good only for the moment of the "added" event; the instance id
// looked up here stays with the pad and is what ClosePad searches for.
void SdlInput::State::OpenPad(int deviceIndex) {
    // Joysticks SDL has no controller mapping for are ignored.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (auto& [openId, pad] : pads)
        if (openId == id) return;  // SDL announces pads that were there at start twice
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Error(std::string("Gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    pads.push_back({id, pad});
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

// An id that isn't in the list is ignored. The loop returns right after the erase, since an id is
// held at most once (OpenPad checks) and the later entries have moved down.
void SdlInput::State::ClosePad(SDL_JoystickID id) {
    for (size_t i = 0; i < pads.size(); ++i)
        if (pads[i].first == id) {
            SDL_GameControllerClose(pads[i].second);
            pads.erase(pads.begin() + long(i));
            Log::Info("Gamepad removed");
            return;
        }
}

// Merges the open pads into one: a button counts if it is down on any pad, a trigger takes its
// highest value, and a stick comes whole from the pad that pushes it furthest. With no pad open, a
// default state is still handed over rather than the last one read.
void SdlInput::State::ApplyPads(InputState& input) {
    GamepadState merged;
    for (auto& [id, pad] : pads) {
        GamepadState s = ReadPad(pad);
        merged.connected = true;
        for (size_t b = 0; b < s.buttons.size(); ++b)
            merged.buttons[b] = merged.buttons[b] || s.buttons[b] || tappedPadButtons[b];
        // Lengths are compared after the dead zone, so a worn stick resting off centre does not
        // beat one at rest elsewhere, but the raw value is what gets stored. With both past the
        // dead zone, (0.6, 0) and (0, -0.9) give (0, -0.9), not a mix; on a tie the earlier pad
        // keeps the stick.
        if (ApplyDeadZone(s.leftStick).SqrMagnitude() > ApplyDeadZone(merged.leftStick).SqrMagnitude())
            merged.leftStick = s.leftStick;
        if (ApplyDeadZone(s.rightStick).SqrMagnitude() > ApplyDeadZone(merged.rightStick).SqrMagnitude())
            merged.rightStick = s.rightStick;
        merged.leftTrigger = std::max(merged.leftTrigger, s.leftTrigger);
        merged.rightTrigger = std::max(merged.rightTrigger, s.rightTrigger);
    }
    // A tap counts for one frame: in the next, the button's real state decides, and that shows the
    // release.
    tappedPadButtons = {};
    input.SetGamepad(merged);
}

SdlInput::SdlInput(SdlWindow& window) : s_(std::make_unique<State>()) {
    s_->window = &window;
}

// Must run before the window's destructor, which calls SDL_Quit while these pads would still be
// open.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : s_->pads)
        SDL_GameControllerClose(pad);
}

// Returns false once a quit event was seen, and then leaves pads and screen size as they were.
// Otherwise the world's input and screen values are ready for this frame's tick.
bool SdlInput::Pump(World& world) {
    State& s = *s_;
    InputState& input = world.input();
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    input.SetPrimaryDevice(InputDeviceKind::Touch);
#elif defined(__EMSCRIPTEN__)
    // The page is asked once, on the first call, and the answer is kept for the program's life.
    static const bool touchScreen = murkhold_web_touch_screen() != 0;
    if (touchScreen) input.SetPrimaryDevice(InputDeviceKind::Touch);
#endif
    // Goes before the event loop, so a new press of the same key in this frame comes after its old
    // release and is not wiped out by it.
    for (Key k : s.pendingKeyUps)
        input.SetKey(k, false);
    for (int b : s.pendingButtonUps)
        input.SetMouseButton(b, false);
    s.pendingKeyUps.clear();
    s.pendingButtonUps.clear();

    int drawableWidth = 1, drawableHeight = 1, windowWidth = 1, windowHeight = 1;
    s.window->DrawableSize(drawableWidth, drawableHeight);
    s.window->WindowSize(windowWidth, windowHeight);
    PixelLayout layout = PixelLayout::For(drawableWidth, drawableHeight);
    // Window points → the picture's drawable pixels, y up.
    float pixelsPerPointX = float(drawableWidth) / float(std::max(windowWidth, 1));
    float pixelsPerPointY = float(drawableHeight) / float(std::max(windowHeight, 1));
    s.layout = layout;
    s.pixelsPerPointX = pixelsPerPointX;
    s.pixelsPerPointY = pixelsPerPointY;
    s.windowHeight = windowHeight;
    // Flips y, scales to pixels, then takes off the border. With a 1280x720 window, 2 pixels per
    // point and offsets of 3, the point (100, 20) becomes (200 - 3, 700 * 2 - 3) = (197, 1397).
    auto toScreenF = [&](float x, float y) {
        return Vector2{x * pixelsPerPointX - float(layout.offsetX),
                       (float(windowHeight) - y) * pixelsPerPointY - float(layout.offsetY)};
    };
    auto toScreen = [&](int x, int y) { return toScreenF(float(x), float(y)); };
    // Fingers come in 0 … 1 of the window.
    auto fingerToScreen = [&](float x, float y) {
        return toScreenF(x * float(windowWidth), y * float(windowHeight));
    };
    // Passes on changes only, as several events can report the same pause, for instance a window
    // both minimised and hidden.
    auto setPaused = [&](bool paused) {
        if (paused == s.paused) return;
        s.paused = paused;
        world.SetApplicationPaused(paused);
    };

    bool closed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Does not leave the loop: the rest of the queue is still drained, and false is
                // returned after it.
                closed = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key stays a single press.
                if (e.key.repeat) break;
                Key k = KeyOf(e.key.keysym.scancode);
                if (k == Key::None) break;
                bool down = e.type == SDL_KEYDOWN;
                if (down) std::erase(s.pendingKeyUps, k);  // pressed again before the release was seen
                // GetKeyDown tells that the press belongs to this very frame, so the release waits
                // for the next Pump. For down, up, down within one frame, the erase above removes
                // the waiting release; without it the next frame would let go of a key that is
                // still held.
                if (!down && input.GetKeyDown(k))
                    s.pendingKeyUps.push_back(k);
                else
                    input.SetKey(k, down);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, heard as a finger
                int b = MouseButtonOf(e.button.button);
                // Set before the button, so the click is already at its own place, and set even
                // for buttons the game does not know.
                input.SetPointerPosition(toScreen(e.button.x, e.button.y));
                if (b < 0) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down) std::erase(s.pendingButtonUps, b);
                if (!down && input.GetMouseButtonDown(b))
                    s.pendingButtonUps.push_back(b);
                else
                    input.SetMouseButton(b, down);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.SetPointerPosition(toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                // SDL keeps one finger id from touch down to touch up, and that is what ties the
                // three touch calls together.
                input.TouchDown(int64_t(e.tfinger.fingerId), fingerToScreen(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                input.TouchMove(int64_t(e.tfinger.fingerId), fingerToScreen(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                input.TouchUp(int64_t(e.tfinger.fingerId), fingerToScreen(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_TEXTINPUT:
                input.AddTypedText(e.text.text);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For this event `which` is a device index, but for the removal below it is an
                // instance id; the two are not interchangeable.
                s.OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                s.ClosePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (PadButton b = PadButtonOf(e.cbutton.button); b != PadButton::Count)
                    s.tappedPadButtons[size_t(b)] = true;
                break;
            case SDL_MOUSEWHEEL: {
                // With "natural" scrolling SDL reports the wheel reversed and marks it as flipped;
                // multiplying by -1 undoes that, so the game sees one direction on every setup.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                input.AddWheel(Vector2{e.wheel.preciseX, e.wheel.preciseY} * flip);
                break;
            }
            case SDL_APP_WILLENTERBACKGROUND:
                setPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                setPaused(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) setPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) setPaused(false);
#ifdef __EMSCRIPTEN__
                // A browser tab put in the background, and brought back.
                if (e.window.event == SDL_WINDOWEVENT_HIDDEN) setPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_SHOWN) setPaused(false);
#endif
                break;
            default:
                break;
        }
    }
    if (closed) return false;
    // After the event loop, because that is where the taps are gathered and where SDL brings the
    // pads' state up to date.
    s.ApplyPads(input);
#ifdef __EMSCRIPTEN__
    // Backspaces one every other frame (a press, then its release), then the text typed after them.
    WebTyping& typing = PendingWebTyping();
    // Two backspaces followed by "x" take four frames: press, release, press, then release
    // together with "x". The gap is needed because two presses without a release between them
    // would look like one held key.
    if (typing.backspacePressed) {
        typing.backspacePressed = false;
    } else if (typing.backspaces > 0) {
        input.SetKey(Key::Backspace, true);
        // Queued by hand, as no SDL key-up event will come for a press made here; the next Pump
        // releases it.
        s.pendingKeyUps.push_back(Key::Backspace);
        typing.backspacePressed = true;
        --typing.backspaces;
    }
    // Waits until the last backspace has been released, so new text is not eaten by deletions
    // meant for the old.
    if (typing.backspaces == 0 && !typing.backspacePressed) {
        if (!typing.text.empty()) input.AddTypedText(typing.text);
        for (auto [pressed, key] :
             {std::pair{typing.enter, Key::Return}, std::pair{typing.escape, Key::Escape}})
            if (pressed) {
                // Return and Escape go in with the text that was typed before them, not while its
                // backspaces are still being played.
                input.SetKey(key, true);
                s.pendingKeyUps.push_back(key);
            }
        typing = {};
    }
#endif

    world.screenWidth = layout.screenWidth();
    world.screenHeight = layout.screenHeight();
    world.screenPixelsPerTexel = layout.scale;
#ifdef __EMSCRIPTEN__
    // The safe area in window points (CSS pixels), as insets of the picture in its pixels.
    float points[4] = {0, 0, 0, 0};
    murkhold_web_safe_insets(points);
    auto inset = [](float pointsIn, float pixelsPerPoint, int border) {
        // The picture already stands in from the window's edge by its border, so that part of the
        // inset is taken off: 44 points at 3 pixels each with a border of 2 leave 130. An inset
        // smaller than the border becomes 0.
        return std::max(pointsIn * pixelsPerPoint - float(border), 0.f);
    };
    world.screenSafeInsets = {
        inset(points[0], pixelsPerPointX, layout.offsetX), inset(points[1], pixelsPerPointX, layout.offsetX),
        inset(points[2], pixelsPerPointY, layout.offsetY), inset(points[3], pixelsPerPointY, layout.offsetY)};
#endif
    return true;
}

// Call after the interface has run for this frame and after Pump, whose layout, scale and window
// height are used here.
void SdlInput::AfterFrame(World& world) {
    State& s = *s_;
    InputState& input = world.input();
    // The frame's interface said whether it wants typed text (and where its field is, for the system to
    // keep the field in view above a phone's keyboard).
    if (input.textInputRequested() != s.textInputOn) {
        s.textInputOn = input.textInputRequested();
        if (s.textInputOn) {
            Rect r = input.textInputRect();
            // The reverse of toScreenF. SDL wants the top edge with y down, hence yMax: in a
            // 720-point window at 2 pixels per point without a border, a field at y 200 and 60
            // high has its top at 720 - 260 / 2 = 590 and is 30 points high.
            SDL_Rect box{
                int((r.x + float(s.layout.offsetX)) / s.pixelsPerPointX),
                int(float(s.windowHeight) - (r.yMax() + float(s.layout.offsetY)) / s.pixelsPerPointY),
                int(r.width / s.pixelsPerPointX), int(r.height / s.pixelsPerPointY)};
            // Given before text input starts, so the place of the field is known when the keyboard
            // opens.
            SDL_SetTextInputRect(&box);
            SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
            // SDL opens no keyboard in a browser: the page's own field over the game's takes the focus.
            murkhold_web_text_input(1, box.x, box.y, box.w, box.h);
#endif
        } else {
            SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
            murkhold_web_text_input(0, 0, 0, 0, 0);
#endif
        }
    }
    int cursor = input.pointerVisible() ? SDL_ENABLE : SDL_DISABLE;
    if (cursor != s.cursorShown) SDL_ShowCursor(s.cursorShown = cursor);
#ifndef __EMSCRIPTEN__
    // A minimised window does not wait for vsync: do not spin at full speed behind the taskbar. (A
    // browser runs no frames for a hidden tab at all.)
    if (s.paused) SDL_Delay(15);
#endif
}

}  // namespace mh

#ifdef __EMSCRIPTEN__
// From the page's text field: text typed, backspaces before it, and key 1 for Enter, 2 for Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void MurkholdWebTypedText(const char* text, int backspaces, int key) {
    // Folds any number of calls between two frames into one edit. With "ab" still waiting, 3
    // backspaces and "c" remove both letters, leave 1 backspace for text the game already has, and
    // then queue "c".
    mh::WebTyping& typing = mh::PendingWebTyping();
    // Backspaces after text not yet delivered take that text back first, a character (not a byte) each.
    while (backspaces > 0 && !typing.text.empty()) {
        size_t cut = typing.text.size() - 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so this steps back to the character's
        // first byte: for "aé" (3 bytes) cut goes from 2 to 1 and the erase leaves "a".
        while (cut > 0 && (uint8_t(typing.text[cut]) & 0xC0) == 0x80)
            --cut;
        typing.text.erase(cut);
        --backspaces;
    }
    typing.backspaces += backspaces;
    typing.text += text;
    if (key == 1) typing.enter = true;
    if (key == 2) typing.escape = true;
}
#endif
