#pragma once
// The sound device, through OpenAL Soft. The AudioSource components hold the truth (clip, playing,
// volume, pitch, loop); once per frame Update mirrors every live source into an OpenAL source: clip
// buffers are made once per clip and shared, streaming clips are decoded a chunk at a time into a short
// queue of buffers, and the gain is the source's volume through its mixer group (AudioSource::OutputGain).
//
// Without a device (none present, or the device cannot be opened) the backend stays silent and every
// call still answers; the game cannot tell. ALSOFT_DRIVERS=null opens OpenAL Soft's null device, which
// mixes like a real one and sends the result nowhere (CI and the tests run that way).
//
// Only this folder includes the OpenAL headers.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace mh {

class World;
class AudioSource;

class OpenAlAudio final : public AudioDevice {
public:
    struct Options {
        // The device to open, by OpenAL's name for it; empty for the system's default.
        std::string deviceName;
        // False never touches a device (a silent backend).
        bool enabled = true;
    };

    OpenAlAudio();
    explicit OpenAlAudio(Options options);
    ~OpenAlAudio();
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // Call once per frame, after World::Tick.
    void Update(World& world) override;

    // The gain of everything the game plays (0 … 1, 1 unless set): the window fades it out while the game
    // is in the background and back in when it returns.
    void SetMasterGain(float gain);

    bool hasDevice() const override;
    // OpenAL's name for the open device; "" when silent.
    std::string deviceName() const override;

    // What the device is doing for one source. Without a device (or before the source was mirrored) it
    // answers what the device would be doing.
    struct SourceState {
        bool playing = false;
        float gain = 0;
        float pitch = 1;
        bool loop = false;
        bool streaming = false;
        int queuedBuffers = 0;  // buffers waiting in a streaming source's queue
    };
    SourceState Query(const AudioSource& source) const;
    // OpenAL sources in use by playing sources.
    size_t voiceCount() const;
    // Clip buffers made so far (one per non-streaming clip played).
    size_t cachedClipCount() const;

    // Frames decoded per streaming buffer, and buffers queued per streaming source: about a second of
    // sound is in flight, enough to ride out a slow frame.
    static constexpr size_t kStreamChunkDivisor = 4;  // a chunk is a quarter of a second
    static constexpr int kStreamBuffers = 4;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mh
