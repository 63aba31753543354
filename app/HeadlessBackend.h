#pragma once
// The headless device set: scripted input, no sound (or any audio device handed in), the draw list, and
// a fixed frame time, run by the one frame loop. Tests, the autoplay bot and `murkhold --headless` run the
// game this way, far faster than real time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/FrameLoop.h"
#include "platform/audio/AudioDevice.h"
#include "platform/headless/DrawListRenderer.h"
#include "platform/headless/ScriptedInput.h"

namespace mh {

class World;

class HeadlessBackend {
public:
    explicit HeadlessBackend(World& world, float frameSeconds = 1.f / 60);
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    void SetScript(InputScript script) { input_.SetScript(std::move(script)); }
    // Sorting layers, back to front; drawers on unlisted layers come first.
    void SetSortingLayers(std::vector<std::string> names) { renderer_.SetSortingLayers(std::move(names)); }
    // Keep the draw list of each frame (off by default: it costs a walk over every drawer).
    bool& recordDrawList = renderer_.recordDrawList;
    // Where the sound goes; silent unless another device is set (a test that listens sets OpenAL's).
    void SetAudio(AudioDevice* audio) { audio_ = audio ? audio : &silence_; }

    void Frame() { loop_.Frame(); }
    void RunFrames(uint64_t frames) { loop_.RunFrames(frames); }
    bool RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
        return loop_.RunUntil(done, maxFrames);
    }

    const std::vector<DrawItem>& drawList() const { return renderer_.drawList(); }
    float frameSeconds() const { return loop_.timing().fixedFrameSeconds; }
    FrameLoop& loop() { return loop_; }

private:
    // Forwards to whichever audio device is set now.
    class AudioSwitch final : public AudioDevice {
    public:
        explicit AudioSwitch(AudioDevice*& target) : target_(target) {}
        void Update(World& world) override { target_->Update(world); }
        bool hasDevice() const override { return target_->hasDevice(); }
        std::string deviceName() const override { return target_->deviceName(); }

    private:
        AudioDevice*& target_;
    };

    ScriptedInput input_;
    NullAudio silence_;
    AudioDevice* audio_ = &silence_;
    AudioSwitch audioSwitch_{audio_};
    DrawListRenderer renderer_;
    FrameLoop loop_;
};

}  // namespace mh
