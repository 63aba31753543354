#pragma once
// A one-shot sound as the game plays it: the pooled player template, the clip, a pitch range to vary it
// and the volume. Played through SoundEffectManager::PlaySoundEffect.

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Prefab.h"

namespace mh {

struct SoundEffectSO : DataAsset {
    std::string soundEffectName;
    // The pooled sound entity: a SoundEffect beside an AudioSource. The scene's pool list must hold it.
    const Prefab* soundPrefab = nullptr;
    const AudioClip* soundEffectClip = nullptr;
    float soundEffectPitchRandomVariationMin = 0.8f;
    float soundEffectPitchRandomVariationMax = 1.2f;
    // 0 … 1.
    float soundEffectVolume = 1;

    void Fields(FieldVisitor& v) {
        v("soundEffectName", soundEffectName);
        v("soundPrefab", soundPrefab);
        v("soundEffectClip", soundEffectClip);
        v("soundEffectPitchRandomVariationMin", soundEffectPitchRandomVariationMin);
        v("soundEffectPitchRandomVariationMax", soundEffectPitchRandomVariationMax);
        v("soundEffectVolume", soundEffectVolume);
        if (soundEffectPitchRandomVariationMin > soundEffectPitchRandomVariationMax)
            v.ReportError("soundEffectPitchRandomVariationMin",
                          "must not be above soundEffectPitchRandomVariationMax");
    }
};

}  // namespace mh
