#pragma once
// The one frame loop of the program. Every way of running the game (the window, the headless runs, the
// tests, the bot) is this loop over a different set of devices:
//
//   input devices pump → World::Tick → the audio device mirrors the sound sources → the renderer draws →
//   the renderer presents
//
// Frame time is either fixed (headless runs, screenshots, recordings: the same input gives the same
// frames) or measured on the wall clock and capped, so a stall under a debugger does not become one huge
// step. The loop also keeps the frame statistics the stats overlay shows.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace mh {

class World;
class InputDevice;
class AudioDevice;
class RenderDevice;

struct FrameTiming {
    // Above 0: every frame is this long. 0: frames are as long as they take on the wall clock.
    float fixedFrameSeconds = 0;
    // Measured frames longer than this count as this long.
    float maxFrameSeconds = 0.1f;
};

// The work of recent frames on the wall clock (input to draw, without the wait for the display).
class FrameStatistics {
public:
    static constexpr size_t kFrames = 256;  // about four seconds at 60 frames a second
    void Add(float seconds);
    float last() const { return last_; }
    // The 99th percentile of the frames kept: what the slowest frames of the last seconds cost.
    float Percentile99() const;
    size_t count() const { return count_; }

private:
    std::array<float, kFrames> frames_{};
    size_t next_ = 0;
    size_t count_ = 0;
    float last_ = 0;
};

// Work around each frame's Tick that is neither a device nor the world: recording the frame's input and
// checking a replay. BeforePump runs after InputState::BeginFrame; BeforeTick after the devices pumped,
// and answers the frame's length (given the loop's own); AfterTick answers false to end the loop after
// this frame.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    virtual void BeforePump(World& /*world*/) {}
    virtual float BeforeTick(World& /*world*/, float frameSeconds) { return frameSeconds; }
    virtual bool AfterTick(World& /*world*/) { return true; }
};

class FrameLoop {
public:
    FrameLoop(World& world, InputDevice& input, AudioDevice& audio, RenderDevice& renderer,
              FrameTiming timing = {});

    // Pumps input, ticks the world, updates sound and draws. False once a device said quit or the world
    // asked to; the frame is then not run.
    bool Step();
    // Shows what the last Step drew.
    void Present();
    // Step and Present.
    bool Frame();
    // Runs frames until one returns false or `frames` have run.
    void RunFrames(uint64_t frames);
    // Runs until done() answers true after a frame, or maxFrames pass. True if done() was reached.
    bool RunUntil(const std::function<bool()>& done, uint64_t maxFrames);

    // One set of hooks at a time (null for none); they outlive the loop's frames.
    void SetHooks(FrameHooks* hooks) { hooks_ = hooks; }
    // Hooks for every loop of the program that has none of its own: a run recorded whatever runs its
    // loop (the bot builds its own). Null for none.
    static void SetProgramHooks(FrameHooks* hooks) { programHooks_ = hooks; }
    // The hooks asked to stop: no more frames run.
    bool stopped() const { return stopped_; }

    World& world() { return world_; }
    InputDevice& input() { return input_; }
    AudioDevice& audio() { return audio_; }
    RenderDevice& renderer() { return renderer_; }
    const RenderDevice& renderer() const { return renderer_; }
    const FrameTiming& timing() const { return timing_; }
    const FrameStatistics& statistics() const { return statistics_; }

private:
    float NextFrameSeconds();

    World& world_;
    InputDevice& input_;
    AudioDevice& audio_;
    RenderDevice& renderer_;
    FrameTiming timing_;
    FrameStatistics statistics_;
    std::chrono::steady_clock::time_point lastFrameStart_{};
    bool started_ = false;
    FrameHooks* hooks_ = nullptr;
    static inline FrameHooks* programHooks_ = nullptr;
    bool stopped_ = false;
};

}  // namespace mh
