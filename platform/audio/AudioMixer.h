#pragma once
// The audio mixer: a tree of groups that sources play through, float parameters exposed by name, and
// snapshots that move the groups' volumes over a timed transition. Authored as a data asset
// (assets/audio/MainMixer.json):
//
//   { "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" }, ... ],
//     "exposedParameters": [ { "name": "musicVolume", "group": "Music" }, ... ],
//     "snapshots": [ { "name": "MusicLow", "volumes": [ { "group": "Music", "volume": -20 } ] }, ... ],
//     "startSnapshot": "MusicOnFull" }
//
// Every group has two attenuations in decibels, multiplied together: its volume, which the snapshots
// control, and its exposed parameters, which the game sets (the player's volume levels). So a music fade
// never disturbs the player's music level and the other way round. A group's gain is the product of its
// own and every ancestor's; −80 dB or less is silence.
//
// A snapshot names the volume of some groups; the groups it does not name go back to the volume the group
// entry authors (0 dB unless given). Transitions interpolate linearly in decibels over unscaled time, so
// a fade started just before the pause menu opens still finishes while the game stands still (the music
// goes on playing in the pause menu too). The state is worked out from the world's clock whenever it is
// asked for; nothing needs to drive it each frame.
//
// The mixer is one of the few assets with state of its own; a fresh asset database starts it again.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"

namespace mh {

class AudioMixer;
class FieldVisitor;

// A group of a mixer, as game code and authored references see it. Loadable on its own from a small
// reference file, { "audioMixer": "audio/MainMixer.json", "name": "Music" }, so a record can point at it.
class AudioMixerGroup {
public:
    AudioMixer* audioMixer = nullptr;
    std::string name;

    static std::unique_ptr<AudioMixerGroup> LoadFromFile(const AssetFile& file);
    // This group's gain and its ancestors', linear.
    float Gain() const;
};

// A snapshot of a mixer; loadable from a reference file like a group.
class AudioMixerSnapshot {
public:
    AudioMixer* audioMixer = nullptr;
    std::string name;

    static std::unique_ptr<AudioMixerSnapshot> LoadFromFile(const AssetFile& file);
    // Moves the mixer to this snapshot over seconds of unscaled time (at once for 0 or less).
    void TransitionTo(float seconds) const;
};

class AudioMixer {
public:
    static constexpr const char* kMainMixerPath = "audio/MainMixer.json";
    static constexpr float kSilenceDecibels = -80;
    static constexpr float kMaxDecibels = 20;

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The mixer that AudioSource::outputAudioMixerGroup names groups of; null (logged once by the asset
    // database) when its file is missing or damaged.
    static AudioMixer* Main();
    static std::unique_ptr<AudioMixer> LoadFromFile(const AssetFile& file);

    // 10^(dB/20); 0 at −80 dB or less.
    static float DecibelsToLinear(float decibels);
    // 20 × log10(gain); −80 for a gain of 0.0001 or less.
    static float LinearToDecibels(float gain);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const AudioMixerGroup* FindGroup(std::string_view group) const;
    const AudioMixerSnapshot* FindSnapshot(std::string_view snapshot) const;

    // --- Exposed parameters, in decibels (kept within −80 … 20) -----------------------------------------
    // False, with an information line, for a name the mixer does not expose.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;
    // Back to the authored value.
    bool ClearFloat(std::string_view parameter);

    // --- Snapshots ------------------------------------------------------------------------------------
    // Starts from wherever the groups are now, so a transition that interrupts another carries on from
    // the point it had reached.
    void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds);
    // False, with an information line, for an unknown snapshot.
    bool TransitionTo(std::string_view snapshot, float seconds);
    // The snapshot last transitioned to (the start snapshot at first); null when the mixer has none.
    const AudioMixerSnapshot* currentSnapshot() const;
    bool inTransition() const;

    // --- Levels now -----------------------------------------------------------------------------------
    // The snapshot-controlled volume of a group, in decibels.
    float GroupVolume(std::string_view group) const;
    // A group's gain with its ancestors', linear. An unknown group plays through the root (and is
    // reported once).
    float GroupGain(std::string_view group) const;

private:
    AudioMixer() = default;

    struct GroupEntry {
        std::string name;
        std::string parent;
        float volume = 0;
        void Fields(FieldVisitor& v);
    };
    struct ParameterEntry {
        std::string name;
        std::string group;
        float value = 0;
        void Fields(FieldVisitor& v);
    };
    struct VolumeEntry {
        std::string group;
        float volume = 0;
        void Fields(FieldVisitor& v);
    };
    struct SnapshotEntry {
        std::string name;
        std::vector<VolumeEntry> volumes;
        void Fields(FieldVisitor& v);
    };

    void Fields(FieldVisitor& v);
    // Checks the authored tree and builds the lookup tables; false with the findings in errors.
    bool Build(std::vector<std::string>& errors);
    int GroupIndex(std::string_view group) const;
    int ParameterIndex(std::string_view parameter) const;
    int SnapshotIndex(std::string_view snapshot) const;
    float VolumeAt(int group, double now) const;
    double Now() const;

    std::string name_;
    std::string path_;
    // Authored.
    std::vector<GroupEntry> groupEntries_;
    std::vector<ParameterEntry> parameterEntries_;
    std::vector<SnapshotEntry> snapshotEntries_;
    std::string startSnapshot_;
    // Built.
    std::vector<int> parent_;                               // per group, -1 for the root
    std::vector<std::vector<float>> snapshotVolumes_;       // per snapshot, per group
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;  // handles, stable addresses
    std::vector<std::unique_ptr<AudioMixerSnapshot>> snapshots_;
    // State.
    std::vector<float> parameterValues_;
    std::vector<float> from_, to_;  // per group: where the transition started and where it goes
    double transitionStart_ = 0;
    double transitionSeconds_ = 0;
    int currentSnapshot_ = -1;
    mutable double lastNow_ = 0;
    mutable std::set<std::string, std::less<>> reportedUnknownGroups_;
};

}  // namespace mh
