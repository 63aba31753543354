#pragma once
// Where the game's sound goes. The AudioSource components hold the truth (clip, playing, volume, pitch,
// loop, mixer group); once per frame, after World::Tick, the frame loop hands the world to the audio
// device, which mirrors every live source into its own voices. The game never talks to a device: a
// sound a test can hear (AudioSource state) is the sound a player hears.
//
// Devices: OpenAL Soft (platform/openal/OpenAlAudio.h; its null and wave-file drivers serve silent runs
// and recordings) or NullAudio, which plays nothing and needs nothing. Main thread only.

#include <string>

namespace mh {

class World;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Mirrors the world's sound sources into the device. Call once per frame, after World::Tick.
    virtual void Update(World& world) = 0;
    // Whether sound reaches a device (false: every call still answers, nothing is heard).
    virtual bool hasDevice() const = 0;
    // The device's own name for what it plays on; "" when silent.
    virtual std::string deviceName() const = 0;
};

class NullAudio final : public AudioDevice {
public:
    void Update(World&) override {}
    bool hasDevice() const override { return false; }
    std::string deviceName() const override { return ""; }
};

}  // namespace mh
