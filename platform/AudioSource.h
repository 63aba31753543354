#pragma once
// Plays a clip. The component keeps the playing state (playing, position, volume, pitch) whether or not a
// sound device exists, so game code and tests read the same answers with the sound off; the audio backend
// mixes every playing source.

#include <string>

#include "platform/AudioClip.h"
#include "platform/Component.h"

namespace mh {

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;  // 0 … 1
    float pitch = 1;   // playback rate; 2 plays twice as fast, an octave higher
    bool loop = false;
    bool playOnAwake = false;
    // The mixer group the source plays through ("Master", "Music", "Sounds").
    std::string outputAudioMixerGroup = "Master";

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace mh
