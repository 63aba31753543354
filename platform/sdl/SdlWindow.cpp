#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/runtime/Log.h"

namespace mh {

namespace {

// Drivers SDL falls back to when there is no screen: a window there is invisible to a player.
bool IsHeadlessDriver(const char* driver) {
    std::string_view d = driver ? driver : "";
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

}  // namespace

SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

int SdlWindow::Open(const WindowOptions& options, std::string& error) {
    options_ = options;
    // Fingers are fingers and the mouse is the mouse: the interface hears each once.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return kWindowNoDisplay;
    }
    sdlStarted_ = true;
    // A game without a pad still plays: no controller support is a line in the log, not a failure.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("No gamepad support: ") + SDL_GetError());
    // SDL quietly falls back to an invisible window without a screen; only hidden windows (and someone who
    // asked for such a driver by name) have a use for that.
    if (IsHeadlessDriver(SDL_GetCurrentVideoDriver()) && !options.hidden && !std::getenv("SDL_VIDEODRIVER")) {
        error = std::string("only the \"") + SDL_GetCurrentVideoDriver() + "\" video driver is available";
        return kWindowNoDisplay;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!window_) {
        error = SDL_GetError();
        return kWindowNoDisplay;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return kWindowFailed;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(options.vsync && !options.hidden ? 1 : 0);
    // Desktop SDL starts with text input on; it waits until a text field asks for it.
    SDL_StopTextInput();
    return kWindowOk;
}

void SdlWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void SdlWindow::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

bool SdlWindow::HasInputFocus() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

std::string SdlSystemDataFolder() {
    char* pref = SDL_GetPrefPath("Murkhold", "Murkhold");
    if (!pref) {
        Log::Error(std::string("No per-user data folder (") + SDL_GetError() + ")");
        return "";
    }
    std::string path = pref;
    SDL_free(pref);
    return path;
}

}  // namespace mh
