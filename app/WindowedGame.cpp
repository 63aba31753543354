#include "app/WindowedGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/FrameLoop.h"
#include "app/StatsOverlay.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/sdl/GlesRenderer.h"
#include "platform/sdl/SdlInput.h"

namespace mh {

namespace {

constexpr const char* kFrameCapSetting = "frameCap";
constexpr float kFocusFadeSeconds = 0.4f;

// The window losing the player's attention (another application in front, a call, the window
// minimised): the game hears it as the application going to the background, which pauses it into the
// pause menu (never while a menu already shows: the game manager pauses only a level in play), and the
// sound fades out on the wall clock and back in when the window has the focus again. Only a loss after
// the window once had the focus counts, so a display without a window manager, where no window ever
// gets the focus, never pauses the game.
class FocusWatch final : public InputDevice {
public:
    FocusWatch(SdlWindow& window, OpenAlAudio& audio) : window_(window), audio_(audio) {}

    bool Pump(World& world) override {
        const bool focused = window_.HasInputFocus();
        if (focused && !hadFocus_) hadFocus_ = focused_ = true;
        if (hadFocus_ && focused != focused_) {
            focused_ = focused;
            if (!focused && !world.applicationPaused()) world.SetApplicationPaused(true);
            if (focused && world.applicationPaused() && pausedByFocus_) world.SetApplicationPaused(false);
            pausedByFocus_ = !focused;
        }
        const float target = world.applicationPaused() || (hadFocus_ && !focused_) ? 0.f : 1.f;
        const auto now = std::chrono::steady_clock::now();
        const float seconds = started_ ? std::chrono::duration<float>(now - last_).count() : 0.f;
        last_ = now;
        started_ = true;
        const float step = std::min(seconds, 0.1f) / kFocusFadeSeconds;
        const float before = gain_;
        gain_ = target > gain_ ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
        if (gain_ != before) audio_.SetMasterGain(gain_);
        return true;
    }

private:
    SdlWindow& window_;
    OpenAlAudio& audio_;
    bool hadFocus_ = false, focused_ = false, pausedByFocus_ = false;
    float gain_ = 1;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int ChosenFrameCap(int asked) {
    if (asked == 30 || asked == 60) return asked;
    return SettingsStore::GetInt(kFrameCapSetting, 60) == 30 ? 30 : 60;
}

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
    FocusWatch focus(window, audio);
    std::vector<InputDevice*> devices{&windowInput};
    FrameTiming timing;
    if (options.script) {
        scriptedInput.SetScript(*options.script);
        devices.push_back(&scriptedInput);
    }
    // A scripted run, a picture or a replay plays the same each time: the focus is not theirs to follow.
    if (!options.script && !screenshot && !options.replay) devices.push_back(&focus);
    // Scripts count frames, and pictures of a chosen frame must come out the same each time.
    if (options.script || screenshot) timing.fixedFrameSeconds = 1.f / 60;
    CombinedInput input(devices);
    FrameLoop loop(world, input, audio, renderer, timing);
    StatsOverlay::Attach(world, loop, options.stats);

    std::optional<ReplayPlayer> player;
    if (options.replay) {
        player.emplace(*options.replay);
        loop.SetHooks(&*player);
    }
    ReplayRecorder recorder;
    if (options.record) {
        if (!recorder.Open(options.record->path, options.record->start, error)) {
            std::fprintf(stderr, "murkhold: %s\n", error.c_str());
            return kWindowFailed;
        }
        loop.SetHooks(&recorder);
    }
    // Read every frame, so a change in the settings screen takes effect at once.
    std::chrono::duration<double> frameBudget(1.0 / ChosenFrameCap(options.frameCap));
    // Waking a little early keeps a vsync'd display from missing its next refresh; the deadlines stay on
    // their own grid, so the average rate is the cap.
    const std::chrono::duration<double> wakeEarly(0.002);
    auto deadline = std::chrono::steady_clock::now();

    uint64_t frames = screenshot && options.frames == 0 ? 3 : options.frames;
    for (uint64_t frame = 1; frames == 0 || frame <= frames; ++frame) {
        frameBudget = std::chrono::duration<double>(1.0 / ChosenFrameCap(options.frameCap));
        // A replay runs as many of its frames per drawn frame as fit in the frame's length.
        int steps = 1;
        if (player && !screenshot)
            steps = std::max(1, int(std::lround(frameBudget.count() / double(player->frameSeconds()))));
        bool goOn = true;
        for (int step = 0; step < steps && goOn; ++step)
            goOn = loop.Step();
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
        if (!screenshot) {
            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameBudget);
            const auto now = std::chrono::steady_clock::now();
            if (deadline + frameBudget < now)
                deadline = now;  // fallen behind by more than a frame: no rush to catch up
            else
                std::this_thread::sleep_until(deadline - wakeEarly);
        }
    }
    recorder.Finish(world);
    if (player && options.replayResult) *options.replayResult = player->ResultLine(world);
    return kWindowOk;
}

}  // namespace mh
