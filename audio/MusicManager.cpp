/*
 * Runs the music as a coroutine that a room change or a direct PlayMusic call starts, and that
 * moves two things: the clip on the audio source and the mixer's current snapshot. PlayMusic
 * replaces the running coroutine, and the frame it stamps lets the room handler give way to an
 * earlier request. The volume level takes a separate path, from the settings store through the
 * clamp in Start to a mixer parameter. OnCreate must run first, because registered_ gates nearly
 * everything else.
 */
#include "audio/MusicManager.h"

#include <algorithm>

#include "audio/MusicTrackSO.h"
#include "core/GameResources.h"
#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/Room.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace mh {

namespace {
// Takes a pointer to member so the check for missing resources sits in one place; null means
// either no GameResources or an unset snapshot, and callers then skip the transition.
const AudioMixerSnapshot* Snapshot(const AudioMixerSnapshot* GameResources::*which) {
    GameResources* resources = GameResources::Instance();
    return resources ? resources->*which : nullptr;
}
}  // namespace

void MusicManager::Fields(FieldVisitor& v) {
    v("musicVolume", musicVolume);
    // Only reports: the value stays out of range until Start clamps it.
    if (musicVolume < 0 || musicVolume > kMaxMusicVolume) v.ReportError("musicVolume", "must be 0 … 20");
}

void MusicManager::OnCreate() {
    SingletonComponent::OnCreate();
    // Remembered now: while the manager is being destroyed the registration already reads as gone.
    registered_ = IsRegisteredInstance();
    if (!registered_) return;
    musicSource_ = GetComponent<AudioSource>();
    if (!musicSource_) Log::Info("MusicManager on " + name() + " has no AudioSource: no music plays");
    if (const AudioMixerSnapshot* off = Snapshot(&GameResources::musicOffSnapshot)) off->TransitionTo(0);
}

void MusicManager::OnEnable() {
    if (registered_)
        StaticEventHandler::OnRoomChanged.Subscribe(this, &MusicManager::StaticEventHandler_OnRoomChanged);
}

void MusicManager::Start() {
    if (!registered_) return;
    if (SettingsStore::HasKey(kMusicVolumeKey)) musicVolume = SettingsStore::GetInt(kMusicVolumeKey);
    musicVolume = std::clamp(musicVolume, 0, kMaxMusicVolume);
    volumeLoaded_ = true;
    SetMusicVolume(musicVolume);
}

void MusicManager::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &MusicManager::StaticEventHandler_OnRoomChanged);
    StoreMusicVolume();
}

void MusicManager::OnApplicationPause(bool paused) {
    if (paused) StoreMusicVolume();
}

void MusicManager::PlayMusic(const MusicTrackSO* musicTrack, float fadeOutTime, float fadeInTime) {
    if (!registered_ || !musicTrack || !musicTrack->musicClip) return;
    // Stamped only after the guards, so a request without a clip does not keep the room's ambient
    // music out of this frame.
    lastRequestFrame_ = Time::FrameCount();
    // Must come before the assignment, which replaces the only handle to the old change.
    StopRoutine(playMusicRoutine_);
    playMusicRoutine_ = StartRoutine(PlayMusicRoutine(musicTrack, fadeOutTime, fadeInTime));
}

Routine MusicManager::PlayMusicRoutine(const MusicTrackSO* musicTrack, float fadeOutTime, float fadeInTime) {
    const AudioClip* clip = musicTrack->musicClip;
    // Set before the fade-out, so until the fade-in this differs from the clip on the source; that
    // is why IsPlaying asks the source instead.
    currentAudioClip_ = clip;
    if (IsPlaying(clip)) {
        const AudioMixerSnapshot* full = Snapshot(&GameResources::musicOnFullSnapshot);
        if (full && !IsHeadingTo(full)) full->TransitionTo(fadeInTime);
    } else {
        co_await FadeOutMusic(fadeOutTime);
        co_await FadeInMusic(musicTrack, fadeInTime);
    }
    co_await NextFrame{};
}

Routine MusicManager::FadeOutMusic(float fadeOutTime) {
    if (const AudioMixerSnapshot* low = Snapshot(&GameResources::musicLowSnapshot))
        low->TransitionTo(fadeOutTime);
    // The old clip stays on the source for this wait, even when there is no low snapshot to fade
    // to.
    co_await WaitSeconds{fadeOutTime};
}

Routine MusicManager::FadeInMusic(const MusicTrackSO* musicTrack, float fadeInTime) {
    if (musicSource_) {
        musicSource_->clip = musicTrack->musicClip;
        musicSource_->volume = musicTrack->musicVolume;
        musicSource_->Play();
    }
    if (const AudioMixerSnapshot* full = Snapshot(&GameResources::musicOnFullSnapshot))
        full->TransitionTo(fadeInTime);
    co_await WaitSeconds{fadeInTime};
}

void MusicManager::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    // If another handler asked first, the frames match and this returns; if it asks later, its
    // PlayMusic stops the change started here.
    if (!roomChangedEventArgs.room || lastRequestFrame_ == Time::FrameCount()) return;
    PlayMusic(roomChangedEventArgs.room->ambientMusic, kRoomMusicFadeOutTime, kRoomMusicFadeInTime);
}

void MusicManager::IncreaseMusicVolume() {
    if (musicVolume >= kMaxMusicVolume) return;
    ++musicVolume;
    SetMusicVolume(musicVolume);
    StoreMusicVolume();
}

void MusicManager::DecreaseMusicVolume() {
    if (musicVolume <= 0) return;
    --musicVolume;
    SetMusicVolume(musicVolume);
    StoreMusicVolume();
}

float MusicManager::MusicVolumeDecibels(int level) {
    level = std::clamp(level, 0, kMaxMusicVolume);
    // Level 0 is split off because its logarithm has no finite value. Level 10 gives about −6 dB
    // and 20 gives 0 dB; 25 is clamped to 20 and also gives 0 dB.
    return level == 0 ? AudioMixer::kSilenceDecibels : HelperUtilities::LinearToDecibels(level);
}

void MusicManager::SetMusicVolume(int level) {
    // The same key names the mixer parameter and the stored setting, so renaming it affects both.
    if (AudioMixer* mixer = Mixer()) mixer->SetFloat(kMusicVolumeKey, MusicVolumeDecibels(level));
}

bool MusicManager::IsPlaying(const AudioClip* clip) const {
    return musicSource_ && musicSource_->clip == clip && musicSource_->isPlaying();
}

AudioMixer* MusicManager::Mixer() const {
    if (!registered_) return nullptr;
    GameResources* resources = GameResources::Instance();
    if (resources && resources->musicMasterMixerGroup && resources->musicMasterMixerGroup->audioMixer)
        return resources->musicMasterMixerGroup->audioMixer;
    return AudioMixer::Main();
}

bool MusicManager::IsHeadingTo(const AudioMixerSnapshot* snapshot) const {
    // The snapshot must not be null. One without a mixer counts as not current, so the caller
    // starts its transition; otherwise names are compared, not pointers.
    const AudioMixerSnapshot* current =
        snapshot->audioMixer ? snapshot->audioMixer->currentSnapshot() : nullptr;
    return current && current->name == snapshot->name;
}

void MusicManager::StoreMusicVolume() const {
    if (registered_ && volumeLoaded_) SettingsStore::SetInt(kMusicVolumeKey, musicVolume);
}

}  // namespace mh
