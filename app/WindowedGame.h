#pragma once
// The game in a window: the real device set (SDL input, OpenAL sound, the GLES renderer), with a script
// beside the real input when one is given, run by the one frame loop.

#include <cstdint>
#include <optional>
#include <string>

#include "app/Replay.h"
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
    // Frames drawn a second at most, 30 or 60 (0: the settings' "frameCap", 60 unless set). The loop
    // waits out the rest of a frame itself, so without vsync it does not spin a core.
    int frameCap = 0;
    // A recording to play back in the window (each drawn frame runs as many recorded frames as its
    // length holds, so it plays at the recorded speed at any cap); its result line goes to replayResult.
    std::optional<Replay> replay;
    std::string* replayResult = nullptr;
    // Where to record the run, and where it began.
    struct Record {
        std::string path;
        ReplayStart start;
    };
    std::optional<Record> record;
};

// The frame cap a window runs at: the one asked for, else the settings' (30 or 60), else 60.
int ChosenFrameCap(int asked);

// Runs the world in a window; returns one of the kWindow… exit codes. Without a display it prints one
// line saying so (the caller adds how to run without a window) and returns kWindowNoDisplay.
int RunWindowedGame(World& world, const WindowedGameOptions& options);

}  // namespace mh
