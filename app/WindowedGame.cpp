#include "app/WindowedGame.h"

#include <cstdio>
#include <vector>

#include "app/FrameLoop.h"
#include "app/StatsOverlay.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/sdl/GlesRenderer.h"
#include "platform/sdl/SdlInput.h"

namespace mh {

int RunWindowedGame(World& world, const WindowedGameOptions& options) {
    bool screenshot = !options.screenshotPath.empty();
    WindowOptions windowOptions = options.window;
    if (screenshot) windowOptions.hidden = true;
    SdlWindow window;
    std::string error;
    int opened = window.Open(windowOptions, error);
    if (opened == kWindowNoDisplay) {
        std::fprintf(stderr, "murkhold: no display to open a window on (%s)\n", error.c_str());
        return opened;
    }
    if (opened != kWindowOk) {
        std::fprintf(stderr, "murkhold: cannot open the game window: %s\n", error.c_str());
        return opened;
    }
    GlesRenderer renderer(window);
    if (!renderer.Init(error)) {
        std::fprintf(stderr, "murkhold: cannot draw in the game window: %s\n", error.c_str());
        return kWindowFailed;
    }
    OpenAlAudio::Options audioOptions;
    audioOptions.deviceName = options.audioDevice;
    OpenAlAudio audio(audioOptions);

    SdlInput windowInput(window);
    ScriptedInput scriptedInput;
    std::vector<InputDevice*> devices{&windowInput};
    FrameTiming timing;
    if (options.script) {
        scriptedInput.SetScript(*options.script);
        devices.push_back(&scriptedInput);
    }
    // Scripts count frames, and pictures of a chosen frame must come out the same each time.
    if (options.script || screenshot) timing.fixedFrameSeconds = 1.f / 60;
    CombinedInput input(devices);
    FrameLoop loop(world, input, audio, renderer, timing);
    StatsOverlay::Attach(world, loop, options.stats);

    uint64_t frames = screenshot && options.frames == 0 ? 3 : options.frames;
    for (uint64_t frame = 1; frames == 0 || frame <= frames; ++frame) {
        bool goOn = loop.Step();
        if (screenshot && (frame == frames || !goOn)) {
            if (!renderer.SaveScreenshot(options.screenshotPath, error)) {
                std::fprintf(stderr, "murkhold: screenshot failed: %s\n", error.c_str());
                return kWindowFailed;
            }
            Log::Info("Screenshot of frame " + std::to_string(frame) + " written to " +
                      options.screenshotPath);
            return kWindowOk;
        }
        if (!goOn) break;
        loop.Present();
    }
    return kWindowOk;
}

}  // namespace mh
