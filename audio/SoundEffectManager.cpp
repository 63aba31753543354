/*
 * Turns a sound asset into a pooled entity that plays it, and keeps one integer level in step with
 * the mixer. Start brings in the stored level and pushes it to the mixer, the step methods change
 * it by one and push it again, and OnDisable stores it. Playing a sound never reads the level, as
 * loudness is applied at the mixer.
 */
#include "audio/SoundEffectManager.h"

#include <algorithm>

#include "audio/SoundEffect.h"
#include "audio/SoundEffectSO.h"
#include "core/GameResources.h"
#include "core/HelperUtilities.h"
#include "core/PoolManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void SoundEffectManager::Fields(FieldVisitor& v) {
    v("soundsVolume", soundsVolume);
    if (soundsVolume < 0 || soundsVolume > kMaxSoundsVolume) v.ReportError("soundsVolume", "must be 0 … 20");
}

void SoundEffectManager::OnCreate() {
    SingletonComponent::OnCreate();
    // Remembered now: while the manager is being destroyed the registration already reads as gone.
    registered_ = IsRegisteredInstance();
}

void SoundEffectManager::Start() {
    if (SettingsStore::HasKey(kSoundsVolumeKey)) {
        // A hand-edited file may hold anything; the level is a step of the pause menu's scale.
        soundsVolume = std::clamp(SettingsStore::GetInt(kSoundsVolumeKey), 0, kMaxSoundsVolume);
    }
    volumeLoaded_ = true;
    // Pushed even when nothing was stored, so the mixer starts from the authored level.
    SetSoundsVolume(soundsVolume);
}

void SoundEffectManager::OnDisable() {
    if (volumeLoaded_ && registered_) SettingsStore::SetInt(kSoundsVolumeKey, soundsVolume);
}

void SoundEffectManager::PlaySoundEffect(const SoundEffectSO* soundEffect) {
    if (!soundEffect || !soundEffect->soundPrefab) return;
    PoolManager* pool = PoolManager::Instance();
    if (!pool) return;
    // The cast gives null when the pool returns nothing or another component type, and the request
    // is then dropped silently.
    auto* sound = dynamic_cast<SoundEffect*>(pool->ReuseComponent(soundEffect->soundPrefab, {0, 0, 0}, 0));
    if (!sound) return;
    sound->SetSound(*soundEffect);
    sound->PlayFor(soundEffect->soundEffectClip ? soundEffect->soundEffectClip->length() : 0.f);
    // Switched on last: enabling starts playback, so clip, pitch, volume and countdown must
    // already be in place.
    sound->entity().SetActive(true);
}

void SoundEffectManager::IncreaseSoundsVolume() {
    if (soundsVolume >= kMaxSoundsVolume) return;
    ++soundsVolume;
    SetSoundsVolume(soundsVolume);
}

void SoundEffectManager::DecreaseSoundsVolume() {
    if (soundsVolume <= 0) return;
    --soundsVolume;
    SetSoundsVolume(soundsVolume);
}

float SoundEffectManager::SoundsVolumeDecibels(int level) {
    // Level 0 is handled apart because the logarithm of 0 is not finite. By the header's formula,
    // 20 gives 0 dB and 10 about −6 dB.
    return level == 0 ? AudioMixer::kSilenceDecibels : HelperUtilities::LinearToDecibels(level);
}

void SoundEffectManager::SetSoundsVolume(int level) {
    if (AudioMixer* mixer = Mixer()) mixer->SetFloat(kSoundsVolumeKey, SoundsVolumeDecibels(level));
}

// Falls back to the main mixer when any link from the resources to the group's mixer is missing.
AudioMixer* SoundEffectManager::Mixer() const {
    GameResources* resources = GameResources::Instance();
    if (resources && resources->soundsMasterMixerGroup && resources->soundsMasterMixerGroup->audioMixer)
        return resources->soundsMasterMixerGroup->audioMixer;
    return AudioMixer::Main();
}

}  // namespace mh
