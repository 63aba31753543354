#pragma once
// The player on a pooled sound entity: switched on, it plays the clip it was given; switched off, it
// stops. The sound effect manager gives it a sound and switches it off after the clip's length.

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

    // The asset's clip and volume, and a pitch drawn from its range (both ends included).
    void SetSound(const SoundEffectSO& soundEffect);
};

}  // namespace mh
