#pragma once
// The real backend: an SDL2 window with a GLES 3.0 context. Each frame, like the headless backend:
// input.BeginFrame → the devices' events into the world's input → world.Tick(frame time) → draw. The
// frame time is measured and capped (a stall under a debugger does not become one huge step); in
// screenshot mode it is a fixed 1/60 s, so the same scene gives the same picture.
//
// What the world sees: screenWidth/screenHeight are the drawable pixels of the game's picture (the window
// less the thin border a whole-number pixel scale leaves, see PixelLayout), and the pointer is in those
// pixels with the origin at the picture's lower-left corner. Keys map by physical position (scancodes),
// so W A S D stay put on any keyboard layout. A press and release inside one frame still shows as a
// press in that frame and a release in the next.
//
// Touch: every finger is its own pointer in InputState's touch list (the interface gives each to the
// control it landed on, so both sticks work at once). SDL's mirroring of touches as a mouse is switched
// off, so a finger is never also the mouse.
//
// Text: SDL's text input runs only while the interface asks for it (a focused text field), which is also
// what opens a phone's on-screen keyboard; typed text goes to InputState::AddTypedText.
//
// Gamepads: any number, plugged in and pulled out while running (SDL's game controller API); their
// state goes through MapGamepad (GamepadMapping.h) to the sticks "move" and "look" and the named buttons.
// Sticks and buttons are written only when their value changes, like an on-screen stick, so neither
// device overwrites the other while it rests.

#include <cstdint>
#include <memory>
#include <string>

namespace mh {

class World;

struct WindowOptions {
    std::string title = "Murkhold";
    int width = 1280;  // window points; landscape by default
    int height = 720;
    // When set: draw `frames` frames, write the last one to this PNG and return. Implies hidden.
    std::string screenshotPath;
    // No visible window (checks and screenshots); then SDL's offscreen driver is good enough too.
    bool hidden = false;
    // With a screenshot: the frame to capture (0 means 3). Without: stop after this many frames (0 runs
    // until the window is closed or the world asks to quit).
    uint64_t frames = 0;
    float maxFrameSeconds = 0.1f;
};

// Exit codes of RunWindowed.
inline constexpr int kWindowOk = 0;
inline constexpr int kWindowFailed = 1;     // the window or GL context could not be set up, or no PNG
inline constexpr int kWindowNoDisplay = 3;  // nothing to open a window on

// Runs the world in a window. Without a display it prints one line saying so (the caller adds how to run
// without a window) and returns kWindowNoDisplay.
int RunWindowed(World& world, const WindowOptions& options);

class SdlBackend {
public:
    explicit SdlBackend(World& world);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window and the context; returns one of the exit codes above, with the reason in error.
    int Open(const WindowOptions& options, std::string& error);
    // One frame, drawn into the back buffer; false once the window was closed or the world asked to quit.
    bool Frame();
    // Shows the frame just drawn (waits for vsync in a real window).
    void Present();
    // Writes what the last frame drew to a PNG.
    bool SaveScreenshot(const std::string& file, std::string& error);

private:
    struct State;
    World& world_;
    std::unique_ptr<State> s_;
};

}  // namespace mh
