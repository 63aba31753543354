#pragma once
// Plays the game's music, one track at a time through the audio source on the manager's entity (authored
// looping, on the mixer's "Music" group), and owns the player's music volume.
//
// A change of track is a two-step fade over the music snapshots of GameResources: the mixer sinks to
// musicLowSnapshot over the fade-out time while the old track goes on, then the new track starts at once
// and the mixer rises to musicOnFullSnapshot over the fade-in time. From creation until the first track the
// mixer rests on musicOffSnapshot, so nothing is heard before the first request.
//
// The last request wins. A request stops the change under way as a whole, fades and all, so an earlier
// change can never finish after a later one; the new change starts from wherever the mixer had reached.
// Asking for the track the source is already playing does not restart it: the mixer is left alone, unless
// an interrupted change away from that track had begun to lower it, in which case it rises back to full
// over the fade-in time. A request without a track (or a track without a clip) leaves the music as it is.
//
// Every room change asks for the room's ambient music, 0.2 s out and 2 s in, so the entrance's music starts
// with the level. A request made earlier in the same frame stands, though: whoever else answers the same
// room change with music of its own (a fight beginning asks for the battle music) knows more about the room
// than its ambient track, whatever the order in which the two subscribed.
//
// The volume is a level 0 … 20, put on the mixer's "musicVolume" parameter in decibels (−80 dB at 0,
// 20 × log10(level ÷ 20) otherwise), independent of the snapshots. It is read from the settings store's
// "musicVolume" before the first frame, clamped to 0 … 20 (a hand-edited file may hold anything), and
// written back each time it changes, when the application is paused (a phone may kill a paused app without
// ending the scene) and when the manager is disabled. A duplicate manager, sent away when created, touches
// neither the mixer nor the store.

#include <cstdint>
#include <limits>

#include "core/Settings.h"
#include "core/SingletonComponent.h"
#include "platform/runtime/Routine.h"

namespace mh {

class AudioClip;
class AudioMixer;
class AudioMixerSnapshot;
class AudioSource;
struct MusicTrackSO;
struct RoomChangedEventArgs;

class MusicManager : public SingletonComponent<MusicManager> {
public:
    static constexpr const char* kMusicVolumeKey = "musicVolume";
    static constexpr int kMaxMusicVolume = 20;
    // How a room's ambient music comes in when the player enters the room.
    static constexpr float kRoomMusicFadeOutTime = 0.2f;
    static constexpr float kRoomMusicFadeInTime = 2.0f;

    // The level; 10 unless the scene authors another, until the stored level is read. The pause menu
    // shows it.
    int musicVolume = 10;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

    void PlayMusic(const MusicTrackSO* musicTrack, float fadeOutTime = Settings::musicFadeOutTime,
                   float fadeInTime = Settings::musicFadeInTime);
    // One step up (to 20 at most) or down (to 0 at least), applied and stored; nothing at the ends.
    void IncreaseMusicVolume();
    void DecreaseMusicVolume();
    // Puts a level on the mixer (clamped to 0 … 20); the field stays as it is.
    void SetMusicVolume(int level);
    // What a level puts on the mixer: −80 dB for 0 (silence), otherwise 20 × log10(level ÷ 20), the level
    // clamped to 0 … 20 first.
    static float MusicVolumeDecibels(int level);

    // The clip of the track last asked for; null before the first request.
    const AudioClip* currentAudioClip() const { return currentAudioClip_; }
    AudioSource* musicSource() const { return musicSource_; }

private:
    Routine PlayMusicRoutine(const MusicTrackSO* musicTrack, float fadeOutTime, float fadeInTime);
    Routine FadeOutMusic(float fadeOutTime);
    Routine FadeInMusic(const MusicTrackSO* musicTrack, float fadeInTime);
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);

    // The source is playing this clip now (a change to it has reached its fade-in).
    bool IsPlaying(const AudioClip* clip) const;
    // The mixer of musicMasterMixerGroup (the main mixer without one); null for a duplicate.
    AudioMixer* Mixer() const;
    bool IsHeadingTo(const AudioMixerSnapshot* snapshot) const;
    void StoreMusicVolume() const;

    AudioSource* musicSource_ = nullptr;
    const AudioClip* currentAudioClip_ = nullptr;
    // The change under way (its fade-out and fade-in run inside it).
    RoutineHandle playMusicRoutine_;
    uint64_t lastRequestFrame_ = std::numeric_limits<uint64_t>::max();
    // Only the registered manager, once it has read the stored level, writes it back: a duplicate or a
    // manager gone before its first frame would overwrite the player's level with a default.
    bool registered_ = false;
    bool volumeLoaded_ = false;
};

}  // namespace mh
