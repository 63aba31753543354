#pragma once
// The player on a pooled sound entity: switched on, it plays the clip it was given; switched off, it
// stops. The sound effect manager gives it a sound and how long to play; it switches itself off once
// that much game time has passed (the clip's nominal length, whatever the pitch). The countdown is its
// own, so a shot's sound costs no timed routine, and a copy handed out again starts a fresh countdown
// instead of being cut short by the one before.

#include "platform/runtime/Component.h"

namespace mh {

class AudioSource;
struct SoundEffectSO;

class SoundEffect : public Component {
public:
    AudioSource* audioSource = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The asset's clip and volume, and a pitch drawn from its range (both ends included).
    void SetSound(const SoundEffectSO& soundEffect);
    // Seconds of game time until the entity switches itself off.
    void PlayFor(float seconds) { remainingSeconds_ = seconds; }
    float remainingSeconds() const { return remainingSeconds_; }

private:
    float remainingSeconds_ = 0;
};

}  // namespace mh
