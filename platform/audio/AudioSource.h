#pragma once
// Plays a clip. The component keeps the playing state (playing, position, volume, pitch) whether or not a
// sound device exists, so game code and tests read the same answers with the sound off; the audio backend
// (platform/openal) mirrors every playing source into the device once per frame.

#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/runtime/Component.h"

namespace mh {

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;  // 0 … 1
    float pitch = 1;   // playback rate; 2 plays twice as fast, an octave higher
    bool loop = false;
    bool playOnAwake = false;
    // The group of the main audio mixer the source plays through ("Master", "Music", "Sounds").
    std::string outputAudioMixerGroup = "Master";

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Starts the clip from its beginning (again, if it was playing).
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    // Goes up with every Play, so the backend sees a restart even when Stop and Play fall in one frame.
    uint64_t playCount() const { return playCount_; }
    // What the device should hear: volume × the gain of the source's mixer group and its ancestors.
    float OutputGain() const;

private:
    bool playing_ = false;
    float time_ = 0;
    uint64_t playCount_ = 0;
};

}  // namespace mh
