#include "audio/SoundEffect.h"

#include "audio/SoundEffectSO.h"
#include "platform/AudioSource.h"
#include "platform/Entity.h"
#include "platform/Random.h"

namespace mh {

void SoundEffect::OnCreate() {
    audioSource = GetComponent<AudioSource>();
}

void SoundEffect::OnEnable() {
    if (audioSource && audioSource->clip) audioSource->Play();
}

void SoundEffect::OnDisable() {
    if (audioSource) audioSource->Stop();
}

void SoundEffect::SetSound(const SoundEffectSO& soundEffect) {
    if (!audioSource) return;
    audioSource->pitch = Random::Range(soundEffect.soundEffectPitchRandomVariationMin,
                                       soundEffect.soundEffectPitchRandomVariationMax);
    audioSource->volume = soundEffect.soundEffectVolume;
    audioSource->clip = soundEffect.soundEffectClip;
}

}  // namespace mh
