/*
 * Ties playback to the entity's active state: enabling starts the clip, disabling stops it and a
 * per-frame countdown ends in disabling, so the clip and duration must be set before the entity is
 * switched on.
 */
#include "audio/SoundEffect.h"

#include "audio/SoundEffectSO.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"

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

void SoundEffect::Update() {
    remainingSeconds_ -= Time::DeltaTime();
    // A duration of 0, as set for a sound without a clip, ends at the first update.
    if (remainingSeconds_ <= 0) entity().SetActive(false);
}

void SoundEffect::SetSound(const SoundEffectSO& soundEffect) {
    if (!audioSource) return;
    audioSource->pitch = Random::Range(RandomStream::Pitch, soundEffect.soundEffectPitchRandomVariationMin,
                                       soundEffect.soundEffectPitchRandomVariationMax);
    audioSource->volume = soundEffect.soundEffectVolume;
    audioSource->clip = soundEffect.soundEffectClip;
}

}  // namespace mh
