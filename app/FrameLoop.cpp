/*
 * Runs the game frame by frame and measures the work each frame takes. Step does the work in a
 * fixed order, Present shows the result, and Frame joins the two; RunFrames and RunUntil repeat
 * Frame until it returns false or their limit is reached. A stop asked for by the hooks is
 * remembered, so no later Step runs.
 */
#include "app/FrameLoop.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/input/InputDevice.h"
#include "platform/render/RenderDevice.h"
#include "platform/runtime/World.h"

namespace mh {

void FrameStatistics::Add(float seconds) {
    last_ = seconds;
    frames_[next_] = seconds;
    // The index wraps, so once the array is full each new frame replaces the oldest.
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
}

float FrameStatistics::Percentile99() const {
    if (count_ == 0) return 0;
    // Sorting works on a copy, as frames_ must keep its order of arrival. Until the array is full,
    // the frames held are its first count_ entries.
    std::array<float, kFrames> sorted = frames_;
    auto end = sorted.begin() + std::ptrdiff_t(count_);
    // The frame below which 99 of every hundred fall.
    size_t rank = std::min(count_ - 1, (count_ * 99) / 100);
    // Only the element at rank has to land in its sorted place. With 256 frames the rank is 253,
    // leaving two entries after it.
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(rank), end);
    return sorted[rank];
}

FrameLoop::FrameLoop(World& world, InputDevice& input, AudioDevice& audio, RenderDevice& renderer,
                     FrameTiming timing)
    : world_(world), input_(input), audio_(audio), renderer_(renderer), timing_(timing) {}

float FrameLoop::NextFrameSeconds() {
    auto now = std::chrono::steady_clock::now();
    // The first frame has no earlier start to measure from, so it lasts 0 seconds unless the
    // length is fixed.
    float measured = started_ ? std::chrono::duration<float>(now - lastFrameStart_).count() : 0.f;
    lastFrameStart_ = now;
    started_ = true;
    if (timing_.fixedFrameSeconds > 0) return timing_.fixedFrameSeconds;
    return std::clamp(measured, 0.f, timing_.maxFrameSeconds);
}

bool FrameLoop::Step() {
    if (world_.quitRequested || stopped_) return false;
    float dt = NextFrameSeconds();
    auto workStart = std::chrono::steady_clock::now();
    // The loop's own hooks replace the program-wide ones; the two are not both called.
    FrameHooks* hooks = hooks_ ? hooks_ : programHooks_;
    world_.input().BeginFrame();
    if (hooks) hooks->BeforePump(world_);
    if (!input_.Pump(world_)) return false;
    if (hooks) dt = hooks->BeforeTick(world_, dt);
    world_.Tick(dt);
    // The stop takes effect after this frame, which is still heard, drawn and counted.
    if (hooks && !hooks->AfterTick(world_)) stopped_ = true;
    input_.AfterFrame(world_);
    audio_.Update(world_);
    renderer_.Draw(world_);
    statistics_.Add(std::chrono::duration<float>(std::chrono::steady_clock::now() - workStart).count());
    return true;
}

void FrameLoop::Present() {
    renderer_.Present();
}

bool FrameLoop::Frame() {
    if (!Step()) return false;
    Present();
    // False can also follow a frame that was run and shown: it then means that this was the last
    // one.
    return !world_.quitRequested && !stopped_;
}

void FrameLoop::RunFrames(uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i)
        if (!Frame()) return;
}

bool FrameLoop::RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
    for (uint64_t i = 0; i < maxFrames; ++i) {
        bool goOn = Frame();
        // done is asked before goOn is looked at, so a condition met in the very last frame still
        // counts.
        if (done()) return true;
        if (!goOn) return false;
    }
    return false;
}

}  // namespace mh
