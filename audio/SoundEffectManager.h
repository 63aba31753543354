#pragma once
// Plays every one-shot sound of the game through pooled sound entities, and owns the player's sound
// effects volume: a level 0 … 20, applied to the mixer's "soundsVolume" in decibels and kept between runs
// in the settings store under "soundsVolume".
//
// The level is read from the store before the manager's first frame and written back when the manager is
// disabled (the scene ends); the steps in between only change the mixer.

#include "core/SingletonComponent.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace mh {

class AudioMixer;
class SoundEffect;
struct SoundEffectSO;

class SoundEffectManager : public SingletonComponent<SoundEffectManager> {
public:
    static constexpr const char* kSoundsVolumeKey = "soundsVolume";
    static constexpr int kMaxSoundsVolume = 20;

    // The level; 8 unless the scene authors another, until the stored level is read.
    int soundsVolume = 8;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void OnDisable() override;

    // Plays the sound once from the next entry of its template's pool, at the world origin.
    void PlaySoundEffect(const SoundEffectSO* soundEffect);
    void IncreaseSoundsVolume();
    void DecreaseSoundsVolume();

    // What a level puts on the mixer: −80 dB for 0 (silence), otherwise 20 × log10(level ÷ 20).
    static float SoundsVolumeDecibels(int level);

private:
    void SetSoundsVolume(int level);
    AudioMixer* Mixer() const;

    // Only a manager that has read the stored level writes it back, so a duplicate sent away at creation
    // cannot overwrite the player's level with its default.
    bool volumeLoaded_ = false;
    bool registered_ = false;
};

}  // namespace mh
