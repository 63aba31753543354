#pragma once
// The game's window: SDL2 with an OpenGL ES 3.0 context, resizable, landscape by default, high-DPI aware.
// The window's input (SdlInput.h) and its renderer (GlesRenderer.h) are devices over one open window; the
// window outlives both. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace mh {

struct WindowOptions {
    std::string title = "Murkhold";
    int width = 1280;  // window points
    int height = 720;
    // No visible window (checks and screenshots); SDL's offscreen driver is then good enough too.
    bool hidden = false;
    // Wait for the display's refresh when presenting (off for hidden windows: checks want to be quick).
    bool vsync = true;
};

// Exit codes of opening a window (and of the windowed run).
inline constexpr int kWindowOk = 0;
inline constexpr int kWindowFailed = 1;     // the window or GL context could not be set up, or no PNG
inline constexpr int kWindowNoDisplay = 3;  // nothing to open a window on

class SdlWindow {
public:
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window and makes its GL context current; one of the exit codes above, with the reason in
    // error. Without a display (SDL would fall back to an invisible window) it answers kWindowNoDisplay,
    // unless the window is hidden anyway.
    int Open(const WindowOptions& options, std::string& error);

    SDL_Window* handle() const { return window_; }
    // The GL context's drawable size in pixels, and the window's size in points.
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    // The window has the keyboard's focus (the player's attention).
    bool HasInputFocus() const;
    const WindowOptions& options() const { return options_; }

private:
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
};

// Where the system keeps this game's per-user files (SDL knows each platform's place); "" if it cannot say.
std::string SdlSystemDataFolder();

}  // namespace mh
