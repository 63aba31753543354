/*
 * Opens an SDL window with a GLES 3.0 context and runs the game in it. RunWindowed calls Open
 * once, then repeats Frame and Present until the game ends or the frame count is reached. Frame
 * carries SDL's events into the world's input, merges the gamepads, ticks the world, applies its
 * wishes for text input and cursor, and renders. The shared State holds the SDL handles and
 * whatever must last from one frame to the next, such as releases held back so that short presses
 * are noticed.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/sdl/GamepadMapping.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/TextureImage.h"

namespace mh {

namespace {

// Letters and 1 to 9 are mapped by distance, which needs both enums to list them in the same
// unbroken order: D is three after A in each. Scancodes name physical positions, so the result
// does not depend on the keyboard layout. Unmapped keys give None, which Frame drops.
Key KeyOf(SDL_Scancode sc) {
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
        default:
            return Key::None;
    }
}

// SDL numbers the buttons left, middle, right, while the input counts left 0, right 1, middle 2,
// so subtracting one would swap the last two. Other buttons give -1.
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

// SDL axes run from -32768 to 32767, so full deflection one way divides to slightly below -1 and
// is clamped. SDL's vertical axes grow downwards, and they are passed on unflipped.
GamepadState ReadPad(SDL_GameController* pad) {
    auto axis = [pad](SDL_GameControllerAxis a) {
        return std::clamp(float(SDL_GameControllerGetAxis(pad, a)) / 32767.f, -1.f, 1.f);
    };
    GamepadState s;
    s.leftStick = {axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY)};
    s.rightStick = {axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY)};
    s.leftTrigger = std::max(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.f);
    s.rightTrigger = std::max(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.f);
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
    };
    for (auto [ours, theirs] : kButtons)
        s.buttons[size_t(ours)] = SDL_GameControllerGetButton(pad, theirs) != 0;
    return s;
}

// The reverse of the kButtons table in ReadPad, and it must stay in step with it: otherwise a
// short tap would count as a different button from the same one held. Count means no match.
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
        default:
            return PadButton::Count;
    }
}

// Drivers SDL falls back to when there is no screen: a window there is invisible to a player.
bool IsHeadlessDriver(const char* driver) {
    // SDL names no driver when video is not running, and a string_view must not be built from
    // null.
    std::string_view d = driver ? driver : "";
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

}  // namespace

// Each handle starts out null or false, so the destructor can tell how far Open got and release
// just that much.
struct SdlBackend::State {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    bool sdlStarted = false;
    // Set when a screenshot path is given: the window is hidden, time advances in fixed steps and
    // the paused delay is skipped.
    bool screenshotMode = false;
    uint64_t lastCounter = 0;
    bool paused = false;
    bool closed = false;
    // -1 equals neither SDL_ENABLE nor SDL_DISABLE, so the first frame always tells SDL.
    int cursorShown = -1;  // as last told to SDL
    // Refreshed at the start of Frame; SaveScreenshot reads back this size.
    int drawableWidth = 0, drawableHeight = 0;
    // Releases that came in the same frame as their press wait for the next frame, so the press is seen.
    std::vector<Key> pendingKeyUps;
    std::vector<int> pendingButtonUps;
    bool textInputOn = false;
    // Open pads by SDL instance id, and the pad buttons pressed during this frame's events (a tap shorter
    // than a frame is over when the state is read, but still counts as a press).
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads;
    // Indexed by PadButton. Frame's events fill it, and ApplyPads uses and clears it.
    std::array<bool, size_t(PadButton::Count)> tappedPadButtons{};
    // Kept so that only changes are written: a pad at rest does not overwrite what another source
    // has put on the same stick.
    Vector2 writtenMove, writtenLook;  // what the pads last wrote to the sticks
    std::array<bool, kGamepadButtonNames.size()> writtenButtons{};

    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID id);
    void ApplyPads(InputState& input);
};

// A device index can shift as pads come and go, while the instance id stays with the pad until it
// is unplugged, so pads are remembered by id.
void SdlBackend::State::OpenPad(int deviceIndex) {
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

// An id that is not in the list, such as a pad that failed to open, is ignored.
void SdlBackend::State::ClosePad(SDL_JoystickID id) {
    for (size_t i = 0; i < pads.size(); ++i)
        if (pads[i].first == id) {
            SDL_GameControllerClose(pads[i].second);
            // Erasing shifts the later pads down, so the loop must not go on; ids are unique here,
            // and there is nothing further to find.
            pads.erase(pads.begin() + long(i));
            Log::Info("Gamepad removed");
            return;
        }
}

void SdlBackend::State::ApplyPads(InputState& input) {
    // Several pads act as one: sticks from whichever is pushed furthest, buttons from any.
    GamepadActions merged;
    for (auto& [id, pad] : pads) {
        GamepadState s = ReadPad(pad);
        // Taps are not recorded per pad, so a tap is added to each pad's state before mapping. The
        // merge below takes a button from any pad, so the result is the same as from the right
        // one.
        for (size_t b = 0; b < s.buttons.size(); ++b)
            s.buttons[b] = s.buttons[b] || tappedPadButtons[b];
        GamepadActions a = MapGamepad(s);
        // The whole stick is taken, not axis by axis: (0.3, 0) and (0, -0.8) have squares 0.09 and
        // 0.64, so the second wins outright. On a tie the earlier pad keeps it.
        if (a.move.SqrMagnitude() > merged.move.SqrMagnitude()) merged.move = a.move;
        if (a.look.SqrMagnitude() > merged.look.SqrMagnitude()) merged.look = a.look;
        for (size_t b = 0; b < a.buttons.size(); ++b)
            merged.buttons[b] = merged.buttons[b] || a.buttons[b];
    }
    // Cleared only after every pad has seen the taps, and also when no pad is open, so a tap lasts
    // exactly one frame.
    tappedPadButtons = {};
    // The assignment inside the call records the value as it is sent. When the last pad is
    // unplugged, merged keeps its defaults, and these replace whatever that pad was still holding.
    if (!(merged.move == writtenMove)) input.SetStick("move", writtenMove = merged.move);
    if (!(merged.look == writtenLook)) input.SetStick("look", writtenLook = merged.look);
    for (size_t b = 0; b < merged.buttons.size(); ++b)
        if (merged.buttons[b] != writtenButtons[b])
            input.SetButton(kGamepadButtonNames[b], writtenButtons[b] = merged.buttons[b]);
}

SdlBackend::SdlBackend(World& world) : world_(world), s_(std::make_unique<State>()) {}

// Teardown runs against the order of creation: GL objects need the context, the context belongs to
// the window, and SDL itself has to stop last.
SdlBackend::~SdlBackend() {
    for (auto& [id, pad] : s_->pads)
        SDL_GameControllerClose(pad);
    s_->renderer.reset();  // its GL objects go while the context is still current
    if (s_->context) SDL_GL_DeleteContext(s_->context);
    if (s_->window) SDL_DestroyWindow(s_->window);
    if (s_->sdlStarted) SDL_Quit();
}

// Returns kWindowOk, or another code with the reason in error. A failed Open leaves what it had
// already created to the destructor, so the early returns clean up nothing.
int SdlBackend::Open(const WindowOptions& options, std::string& error) {
    State& s = *s_;
    s.options = options;
    s.screenshotMode = !options.screenshotPath.empty();
    bool hidden = options.hidden || s.screenshotMode;
    // Fingers are fingers and the mouse is the mouse: the interface hears each once.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return kWindowNoDisplay;
    }
    s.sdlStarted = true;
    // A game without a pad still plays: no controller support is a line in the log, not a failure.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("No gamepad support: ") + SDL_GetError());
    // SDL quietly falls back to an invisible window without a screen; only hidden windows (and someone who
    // asked for such a driver by name) have a use for that.
    if (IsHeadlessDriver(SDL_GetCurrentVideoDriver()) && !hidden && !std::getenv("SDL_VIDEODRIVER")) {
        error = std::string("only the \"") + SDL_GetCurrentVideoDriver() + "\" video driver is available";
        return kWindowNoDisplay;
    }

    // These must be set before the window is created, because SDL chooses the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No depth or stencil buffer is requested for the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // With high DPI allowed, the drawable may have more pixels than the window has points, so
    // Frame measures both and converts.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!s.window) {
        error = SDL_GetError();
        return kWindowNoDisplay;
    }
    SDL_SetWindowMinimumSize(s.window, 320, 180);
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        // A display was found by now, so this is reported as kWindowFailed rather than
        // kWindowNoDisplay.
        return kWindowFailed;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // Vsync paces a real window; screenshots and checks want to be done quickly.
    SDL_GL_SetSwapInterval(hidden ? 0 : 1);

    // Desktop SDL starts with text input on; it waits until a text field asks for it.
    SDL_StopTextInput();

    // The renderer creates its GL objects in Init, so the context has to be current already.
    s.renderer = std::make_unique<GlRenderer>();
    if (!s.renderer->Init(error)) return kWindowFailed;
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on the " +
              SDL_GetCurrentVideoDriver() + " video driver");
    // Read last, so the time spent starting up does not count towards the first frame's step.
    s.lastCounter = SDL_GetPerformanceCounter();
    return kWindowOk;
}

// Returns false when the game should stop. A closed window returns before the tick; a quit asked
// for by the game returns only after the frame has been rendered.
bool SdlBackend::Frame() {
    State& s = *s_;
    InputState& input = world_.input();
    // The releases held back last time are delivered after BeginFrame, so they belong to the new
    // frame.
    input.BeginFrame();
    for (Key k : s.pendingKeyUps)
        input.SetKey(k, false);
    for (int b : s.pendingButtonUps)
        input.SetMouseButton(b, false);
    // Emptied before polling, because this frame's events may queue new releases.
    s.pendingKeyUps.clear();
    s.pendingButtonUps.clear();

    // Measured each frame, so the layout and the pointer conversion follow a resize or a move to
    // another screen.
    SDL_GL_GetDrawableSize(s.window, &s.drawableWidth, &s.drawableHeight);
    int windowWidth = 1, windowHeight = 1;
    SDL_GetWindowSize(s.window, &windowWidth, &windowHeight);
    PixelLayout layout = s.renderer->LayoutFor(s.drawableWidth, s.drawableHeight);
    // Window points → the picture's drawable pixels, y up.
    float pixelsPerPointX = float(s.drawableWidth) / float(std::max(windowWidth, 1));
    float pixelsPerPointY = float(s.drawableHeight) / float(std::max(windowHeight, 1));
    auto toScreenF = [&](float x, float y) {
        // SDL counts from the top left, the game from the picture's lower left. At 2 pixels per
        // point, in a window 720 points high with no border, a click at (100, 20) becomes (200,
        // 1400); a left border of 4 pixels would make x 196.
        return Vector2{x * pixelsPerPointX - float(layout.offsetX),
                       (float(windowHeight) - y) * pixelsPerPointY - float(layout.offsetY)};
    };
    auto toScreen = [&](int x, int y) { return toScreenF(float(x), float(y)); };
    // Fingers come in 0 … 1 of the window.
    auto fingerToScreen = [&](float x, float y) {
        // Scaled to window points first, so fingers and mouse share one conversion: x 0.5 in a
        // window 1280 wide is point 640.
        return toScreenF(x * float(windowWidth), y * float(windowHeight));
    };
    auto setPaused = [&](bool paused) {
        // Minimising and going to the background can both be reported for one change; the world
        // hears only of real changes.
        if (paused == s.paused) return;
        s.paused = paused;
        world_.SetApplicationPaused(paused);
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                s.closed = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Repeats from a held key are not new presses.
                if (e.key.repeat) break;
                Key k = KeyOf(e.key.keysym.scancode);
                if (k == Key::None) break;
                bool down = e.type == SDL_KEYDOWN;
                if (down) std::erase(s.pendingKeyUps, k);  // pressed again before the release was seen
                // Down and up in one frame would cancel out before the tick. The release is queued
                // instead, so the world sees the key pressed now and released at the start of the
                // next frame.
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
                // Set before the button, so that a press is already at its own position. A button
                // without a mapping still moves the pointer.
                input.SetPointerPosition(toScreen(e.button.x, e.button.y));
                if (b < 0) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down) std::erase(s.pendingButtonUps, b);
                // Same delay as for keys: a click shorter than a frame is held until the next one.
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
                s.OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // Here which is an instance id, whereas in the added event it is a device index.
                s.ClosePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                // Presses alone are noted; ReadPad polls the current state, so releases need no
                // event.
                if (PadButton b = PadButtonOf(e.cbutton.button); b != PadButton::Count)
                    s.tappedPadButtons[size_t(b)] = true;
                break;
            case SDL_MOUSEWHEEL: {
                // SDL marks the values as flipped when the system scrolls in the natural
                // direction; the factor -1 turns them back, so the wheel has the same sign
                // everywhere.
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
                break;
            default:
                break;
        }
    }
    // The queue is drained first; a closed window then gets neither tick nor picture.
    if (s.closed) return false;
    // After the events, which open pads and record taps, and before the tick that uses the result.
    s.ApplyPads(input);

    // The game is told the picture's size without the black border, matching pointer positions
    // measured from the picture's corner.
    world_.screenWidth = layout.screenWidth();
    world_.screenHeight = layout.screenHeight();
    world_.screenPixelsPerTexel = layout.scale;
    uint64_t now = SDL_GetPerformanceCounter();
    // Counter values can be too large for a float, so the division is done in double and only the
    // short result is narrowed.
    float measured = float(double(now - s.lastCounter) / double(SDL_GetPerformanceFrequency()));
    s.lastCounter = now;
    // Screenshots step a fixed 1/60 s, so three frames simulate 0.05 s however slow the machine
    // is. Otherwise a stall is capped: with a limit of 0.1, a two-second pause advances the game
    // by 0.1 s.
    float dt = s.screenshotMode ? 1.f / 60 : std::clamp(measured, 0.f, s.options.maxFrameSeconds);
    world_.Tick(dt);

    // The frame's interface said whether it wants typed text (and where its field is, for the system to
    // keep the field in view above a phone's keyboard).
    if (input.textInputRequested() != s.textInputOn) {
        // Reached only when the wish changes, so SDL is not restarted each frame; the rectangle is
        // sent just as typing begins.
        s.textInputOn = input.textInputRequested();
        if (s.textInputOn) {
            Rect r = input.textInputRect();
            // Undoes toScreenF. SDL wants the top edge, hence yMax: with 2 pixels per point, no
            // border and 720 points of height, a field at y 100 that is 40 tall has its top at 720
            // - 140 / 2 = 650 and is 20 points high.
            SDL_Rect box{int((r.x + float(layout.offsetX)) / pixelsPerPointX),
                         int(float(windowHeight) - (r.yMax() + float(layout.offsetY)) / pixelsPerPointY),
                         int(r.width / pixelsPerPointX), int(r.height / pixelsPerPointY)};
            // Given before text input starts, so the system knows the field when its keyboard
            // opens.
            SDL_SetTextInputRect(&box);
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }

    // Read after the tick, so a change made by the game shows in the same frame.
    int cursor = input.pointerVisible() ? SDL_ENABLE : SDL_DISABLE;
    if (cursor != s.cursorShown) SDL_ShowCursor(s.cursorShown = cursor);
    // A window without drawable area is not rendered, though the world has still ticked.
    if (s.drawableWidth > 0 && s.drawableHeight > 0)
        s.renderer->Render(world_, s.drawableWidth, s.drawableHeight);
    // A minimised window does not wait for vsync: do not spin at full speed behind the taskbar.
    if (s.paused && !s.screenshotMode) SDL_Delay(15);
    return !world_.quitRequested;
}

void SdlBackend::Present() {
    SDL_GL_SwapWindow(s_->window);
}

// Uses the size from the last Frame, which must have rendered, and has to be called before
// Present.
bool SdlBackend::SaveScreenshot(const std::string& file, std::string& error) {
    State& s = *s_;
    std::vector<uint8_t> pixels = s.renderer->ReadPixels(s.drawableWidth, s.drawableHeight);
    return WritePngBottomUp(file, s.drawableWidth, s.drawableHeight, pixels.data(), error);
}

// Returns the code from Open if that fails, and otherwise kWindowOk unless the screenshot cannot
// be written. The backend is a local, so each return also closes the window and shuts SDL down.
int RunWindowed(World& world, const WindowOptions& options) {
    SdlBackend backend(world);
    std::string error;
    int opened = backend.Open(options, error);
    if (opened == kWindowNoDisplay) {
        std::fprintf(stderr, "murkhold: no display to open a window on (%s)\n", error.c_str());
        return opened;
    }
    if (opened != kWindowOk) {
        std::fprintf(stderr, "murkhold: cannot open the game window: %s\n", error.c_str());
        return opened;
    }
    bool screenshot = !options.screenshotPath.empty();
    // A count of 0 means run until the game ends, which would never produce a picture, so a
    // screenshot without a count is taken at frame 3.
    uint64_t frames = screenshot && options.frames == 0 ? 3 : options.frames;
    // Frames are numbered from 1, so a count of 3 runs frames 1, 2 and 3.
    for (uint64_t frame = 1; frames == 0 || frame <= frames; ++frame) {
        bool goOn = backend.Frame();
        if (screenshot && (frame == frames || !goOn)) {
            // Taken between Frame and Present, because the back buffer's contents are undefined
            // after a swap.
            if (!backend.SaveScreenshot(options.screenshotPath, error)) {
                std::fprintf(stderr, "murkhold: screenshot failed: %s\n", error.c_str());
                return kWindowFailed;
            }
            Log::Info("Screenshot of frame " + std::to_string(frame) + " written to " +
                      options.screenshotPath);
            return kWindowOk;
        }
        // The last frame of a game that quits is not presented.
        if (!goOn) break;
        backend.Present();
    }
    return kWindowOk;
}

}  // namespace mh
