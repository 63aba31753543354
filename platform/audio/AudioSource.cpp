/*
 * Runs a source's playing position on a clock of its own: Play sets it to 0, Update adds unscaled
 * time multiplied by the size of the pitch and wraps or stops at the clip's end, and disabling the
 * component stops it. OutputGain is worked out on request and changes no state.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"

namespace mh {

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clip);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("outputAudioMixerGroup", outputAudioMixerGroup);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    playing_ = clip != nullptr;
    time_ = 0;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
}

float AudioSource::OutputGain() const {
    float own = std::clamp(volume, 0.f, 1.f);
    AudioMixer* mixer = AudioMixer::Main();
    return mixer ? own * mixer->GroupGain(outputAudioMixerGroup) : own;
}

void AudioSource::Update() {
    if (!playing_ || !clip) return;
    // Sound keeps playing while the game is paused, like the device would.
    time_ += Time::UnscaledDeltaTime() * std::fabs(pitch);
    float length = clip->length();
    if (time_ >= length) {
        if (loop && length > 0) {
            // The overshoot carries over: 10.2 seconds into a looping clip of 10 goes on from 0.2.
            time_ = std::fmod(time_, length);
        } else {
            Stop();
        }
    }
}

}  // namespace mh
