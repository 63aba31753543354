#pragma once
// The game in a window: the real device set (SDL input, OpenAL sound, the GLES renderer), with a script
// beside the real input when one is given, run by the one frame loop.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/headless/InputScript.h"
#include "platform/sdl/SdlWindow.h"

namespace mh {

class World;

struct WindowedGameOptions {
    WindowOptions window;
    // When set: draw `frames` frames (3 when 0), write the last one to this PNG and return.
    std::string screenshotPath;
    // Without a screenshot: stop after this many frames (0 runs until the window closes or the game quits).
    uint64_t frames = 0;
    // Scripted input beside the devices; frames then have a fixed length, so the script replays the same.
    std::optional<InputScript> script;
    // The stats overlay from the start (F3 shows and hides it either way).
    bool stats = false;
    // OpenAL's name for the sound device; empty for the system's default.
    std::string audioDevice;
};

// Runs the world in a window; returns one of the kWindow… exit codes. Without a display it prints one
// line saying so (the caller adds how to run without a window) and returns kWindowNoDisplay.
int RunWindowedGame(World& world, const WindowedGameOptions& options);

}  // namespace mh
