/*
 * Computes how loud a mixer group plays, from a tree of groups, exposed parameters and snapshots
 * read from JSON. Loading fills the entry lists, and Build checks them and derives the
 * index-aligned tables that the rest relies on. No per-frame update exists: a transition is stored
 * as two sets of levels, a start time and a duration, and the level is worked out from the clock
 * when asked for. Group and snapshot handles carry only a mixer pointer and a name, and pass their
 * calls on to the mixer, which looks the name up again.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

// NaN is turned into silence first, because clamp would let it through and it would then spoil
// each gain it is multiplied into.
float ClampDecibels(float decibels) {
    if (std::isnan(decibels)) return AudioMixer::kSilenceDecibels;
    return std::clamp(decibels, AudioMixer::kSilenceDecibels, AudioMixer::kMaxDecibels);
}

// The reference files of groups and snapshots: a mixer and a name in it.
struct MixerReference {
    AudioMixer* audioMixer = nullptr;
    std::string name;
    void Fields(FieldVisitor& v) {
        v("audioMixer", audioMixer);
        v("name", name);
    }
};

// Success guarantees that ref.audioMixer is set, so the two loaders below use it without a check.
// The name is left for them to verify, since it may mean a group or a snapshot.
bool ReadReference(const AssetFile& file, MixerReference& ref) {
    if (!Assets::ReadJsonFields(file, [&ref](FieldVisitor& v) { ref.Fields(v); })) return false;
    if (!ref.audioMixer) {
        Log::Error(file.path + ": audioMixer: no audio mixer given");
        return false;
    }
    return true;
}

}  // namespace

// --- Groups and snapshots -----------------------------------------------------------------------------

std::unique_ptr<AudioMixerGroup> AudioMixerGroup::LoadFromFile(const AssetFile& file) {
    MixerReference ref;
    if (!ReadReference(file, ref)) return nullptr;
    if (!ref.audioMixer->FindGroup(ref.name)) {
        Log::Error(file.path + ": name: audio mixer " + ref.audioMixer->path() + " has no group \"" +
                   ref.name + "\"");
        return nullptr;
    }
    // A new handle, separate from the one the mixer itself owns for this group. Two handles for
    // one group therefore differ in address, and are matched by mixer and name.
    auto group = std::make_unique<AudioMixerGroup>();
    group->audioMixer = ref.audioMixer;
    group->name = ref.name;
    return group;
}

// A group without a mixer plays at full level, not silent.
float AudioMixerGroup::Gain() const {
    return audioMixer ? audioMixer->GroupGain(name) : 1.f;
}

std::unique_ptr<AudioMixerSnapshot> AudioMixerSnapshot::LoadFromFile(const AssetFile& file) {
    MixerReference ref;
    if (!ReadReference(file, ref)) return nullptr;
    if (!ref.audioMixer->FindSnapshot(ref.name)) {
        Log::Error(file.path + ": name: audio mixer " + ref.audioMixer->path() + " has no snapshot \"" +
                   ref.name + "\"");
        return nullptr;
    }
    auto snapshot = std::make_unique<AudioMixerSnapshot>();
    snapshot->audioMixer = ref.audioMixer;
    snapshot->name = ref.name;
    return snapshot;
}

void AudioMixerSnapshot::TransitionTo(float seconds) const {
    if (audioMixer) audioMixer->TransitionTo(*this, seconds);
}

// --- Loading ------------------------------------------------------------------------------------------

void AudioMixer::GroupEntry::Fields(FieldVisitor& v) {
    v("name", name);
    v("parent", parent);
    v("volume", volume);
}

void AudioMixer::ParameterEntry::Fields(FieldVisitor& v) {
    v("name", name);
    v("group", group);
    v("value", value);
}

void AudioMixer::VolumeEntry::Fields(FieldVisitor& v) {
    v("group", group);
    v("volume", volume);
}

void AudioMixer::SnapshotEntry::Fields(FieldVisitor& v) {
    v("name", name);
    v("volumes", volumes);
}

// Fills the entry lists only. The tables used while playing are derived from them once in Build,
// so changing an entry afterwards would leave the two out of step.
void AudioMixer::Fields(FieldVisitor& v) {
    v("groups", groupEntries_);
    v("exposedParameters", parameterEntries_);
    v("snapshots", snapshotEntries_);
    v("startSnapshot", startSnapshot_);
}

// Loaded as mutable because parameters and transitions change the mixer's state while the game
// runs.
AudioMixer* AudioMixer::Main() {
    return Assets::LoadMutable<AudioMixer>(kMainMixerPath);
}

std::unique_ptr<AudioMixer> AudioMixer::LoadFromFile(const AssetFile& file) {
    std::unique_ptr<AudioMixer> mixer(new AudioMixer());
    mixer->path_ = file.path;
    mixer->name_ = std::filesystem::path(file.path).stem().string();
    if (!Assets::ReadJsonFields(file, [&mixer](FieldVisitor& v) { mixer->Fields(v); })) return nullptr;
    std::vector<std::string> errors;
    // Build gathers the problems instead of stopping at the first, so one load reports them
    // together.
    if (!mixer->Build(errors)) {
        for (const std::string& e : errors)
            Log::Error(file.path + ": " + e);
        return nullptr;
    }
    return mixer;
}

// Works once on a newly read mixer: it appends to the tables, so a second call would double them.
// After a failure the tables are partly filled and the mixer has to be dropped, as LoadFromFile
// does.
bool AudioMixer::Build(std::vector<std::string>& errors) {
    auto checkVolume = [&errors](const std::string& where, float v) {
        // NaN is tested by itself because both comparisons are false for it. The message spells
        // out the bounds, so it has to change together with the two constants.
        if (std::isnan(v) || v < kSilenceDecibels || v > kMaxDecibels)
            errors.push_back(where + ": " + std::to_string(v) + " dB is outside -80 … 20");
    };
    if (groupEntries_.empty()) errors.push_back("groups: a mixer needs at least its root group");
    for (size_t i = 0; i < groupEntries_.size(); ++i) {
        const GroupEntry& g = groupEntries_[i];
        std::string where = "groups[" + std::to_string(i) + "]";
        if (g.name.empty()) errors.push_back(where + ".name: is empty");
        for (size_t j = 0; j < i; ++j)
            if (groupEntries_[j].name == g.name)
                errors.push_back(where + ".name: \"" + g.name + "\" appears twice");
        checkVolume(where + ".volume", g.volume);
        // Index of the parent in groupEntries_, or -1 for the root. Groups Master, Music under
        // Master and Battle under Music give -1, 0, 1.
        int parent = -1;
        // Parents come before their children, which keeps the tree free of cycles by construction.
        for (size_t j = 0; j < i; ++j)
            if (groupEntries_[j].name == g.parent) parent = int(j);
        if (i == 0 && !g.parent.empty()) errors.push_back(where + ".parent: the first group is the root");
        // An empty parent is refused here too, so a mixer that loads has exactly one root, at
        // index 0.
        if (i > 0 && parent < 0)
            errors.push_back(where + ".parent: \"" + g.parent + "\" is not a group listed before \"" +
                             g.name + "\"");
        // Pushed even after an error, so parent_ stays aligned with groupEntries_.
        parent_.push_back(parent);
    }
    for (size_t i = 0; i < parameterEntries_.size(); ++i) {
        const ParameterEntry& p = parameterEntries_[i];
        std::string where = "exposedParameters[" + std::to_string(i) + "]";
        if (p.name.empty()) errors.push_back(where + ".name: is empty");
        for (size_t j = 0; j < i; ++j)
            if (parameterEntries_[j].name == p.name)
                errors.push_back(where + ".name: \"" + p.name + "\" appears twice");
        if (GroupIndex(p.group) < 0) errors.push_back(where + ".group: \"" + p.group + "\" is not a group");
        checkVolume(where + ".value", p.value);
        // The current value, at the same index as its entry. The entry keeps the value from the
        // file, which ClearFloat goes back to.
        parameterValues_.push_back(ClampDecibels(p.value));
    }
    for (size_t i = 0; i < snapshotEntries_.size(); ++i) {
        const SnapshotEntry& s = snapshotEntries_[i];
        std::string where = "snapshots[" + std::to_string(i) + "]";
        if (s.name.empty()) errors.push_back(where + ".name: is empty");
        for (size_t j = 0; j < i; ++j)
            if (snapshotEntries_[j].name == s.name)
                errors.push_back(where + ".name: \"" + s.name + "\" appears twice");
        // Each snapshot becomes a full list of levels that starts from the groups' own volumes, so
        // the file need only name what differs: groups at 0 and -6 dB with a snapshot setting the
        // second to -20 give 0 and -20. If a snapshot names a group twice, the later volume wins.
        std::vector<float> volumes;
        for (const GroupEntry& g : groupEntries_)
            volumes.push_back(g.volume);
        for (size_t k = 0; k < s.volumes.size(); ++k) {
            std::string at = where + ".volumes[" + std::to_string(k) + "]";
            int group = GroupIndex(s.volumes[k].group);
            if (group < 0) errors.push_back(at + ".group: \"" + s.volumes[k].group + "\" is not a group");
            checkVolume(at + ".volume", s.volumes[k].volume);
            // Checking goes on after an unknown group, so its index of -1 must not reach the list.
            if (group >= 0) volumes[size_t(group)] = ClampDecibels(s.volumes[k].volume);
        }
        snapshotVolumes_.push_back(std::move(volumes));
    }
    if (!startSnapshot_.empty() && SnapshotIndex(startSnapshot_) < 0)
        errors.push_back("startSnapshot: \"" + startSnapshot_ + "\" is not a snapshot");
    // Nothing below runs on bad data, so the handles and the start levels can index the tables
    // without checks.
    if (!errors.empty()) return false;

    // Handles are made in entry order, so an index from GroupIndex or SnapshotIndex fits these
    // lists as well. They hold this mixer's address, so it must not move afterwards.
    for (const GroupEntry& g : groupEntries_) {
        auto handle = std::make_unique<AudioMixerGroup>();
        handle->audioMixer = this;
        handle->name = g.name;
        groups_.push_back(std::move(handle));
    }
    for (const SnapshotEntry& s : snapshotEntries_) {
        auto handle = std::make_unique<AudioMixerSnapshot>();
        handle->audioMixer = this;
        handle->name = s.name;
        snapshots_.push_back(std::move(handle));
    }
    // The named start snapshot, or else the first listed, or -1 when there are none.
    currentSnapshot_ =
        startSnapshot_.empty() ? (snapshotEntries_.empty() ? -1 : 0) : SnapshotIndex(startSnapshot_);
    // Without a snapshot the groups' own volumes are the levels to play.
    for (const GroupEntry& g : groupEntries_)
        to_.push_back(ClampDecibels(g.volume));
    if (currentSnapshot_ >= 0) to_ = snapshotVolumes_[size_t(currentSnapshot_)];
    // With both ends equal, VolumeAt gives the start levels whatever the clock says.
    from_ = to_;
    return true;
}

// --- Lookups ------------------------------------------------------------------------------------------

int AudioMixer::GroupIndex(std::string_view group) const {
    for (size_t i = 0; i < groupEntries_.size(); ++i)
        if (groupEntries_[i].name == group) return int(i);
    return -1;
}

int AudioMixer::ParameterIndex(std::string_view parameter) const {
    for (size_t i = 0; i < parameterEntries_.size(); ++i)
        if (parameterEntries_[i].name == parameter) return int(i);
    return -1;
}

int AudioMixer::SnapshotIndex(std::string_view snapshot) const {
    for (size_t i = 0; i < snapshotEntries_.size(); ++i)
        if (snapshotEntries_[i].name == snapshot) return int(i);
    return -1;
}

// The handle belongs to the mixer; callers must not keep it longer than the mixer lives.
const AudioMixerGroup* AudioMixer::FindGroup(std::string_view group) const {
    int i = GroupIndex(group);
    return i < 0 ? nullptr : groups_[size_t(i)].get();
}

const AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view snapshot) const {
    int i = SnapshotIndex(snapshot);
    return i < 0 ? nullptr : snapshots_[size_t(i)].get();
}

// --- Conversions --------------------------------------------------------------------------------------

float AudioMixer::DecibelsToLinear(float decibels) {
    if (std::isnan(decibels) || decibels <= kSilenceDecibels) return 0;
    return std::pow(10.f, decibels / 20.f);
}

// A gain of 0.0001 is -80 dB, so the cut-off meets the bottom of the scale and log10 is not given
// zero or a negative number. A gain of 0.5 gives about -6 dB. The top is not limited here;
// SetFloat clamps what it stores.
float AudioMixer::LinearToDecibels(float gain) {
    if (std::isnan(gain) || gain <= 0.0001f) return kSilenceDecibels;
    return 20.f * std::log10(gain);
}

// --- Parameters ---------------------------------------------------------------------------------------

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    int i = ParameterIndex(parameter);
    if (i < 0) {
        Log::Info("Audio mixer " + name_ + " has no exposed parameter " + std::string(parameter));
        return false;
    }
    parameterValues_[size_t(i)] = ClampDecibels(decibels);
    return true;
}

// An unknown parameter leaves decibels as the caller set it.
bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    int i = ParameterIndex(parameter);
    if (i < 0) return false;
    decibels = parameterValues_[size_t(i)];
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    int i = ParameterIndex(parameter);
    if (i < 0) return false;
    parameterValues_[size_t(i)] = ClampDecibels(parameterEntries_[size_t(i)].value);
    return true;
}

// --- Snapshots ----------------------------------------------------------------------------------------

double AudioMixer::Now() const {
    // Without a current world the last time seen is repeated, so a running transition stands
    // still. Unscaled time keeps fades independent of the game's time scale.
    if (World::HasCurrent()) lastNow_ = Time::UnscaledNow();
    return lastNow_;
}

// Interpolates in decibels, not in gain: from 0 to -20 dB over 2 seconds, 0.5 seconds in, t is
// 0.25 and the level is -5 dB.
float AudioMixer::VolumeAt(int group, double now) const {
    size_t g = size_t(group);
    double elapsed = now - transitionStart_;
    // A clock that went backwards belongs to a new world: the old transition is long over.
    if (transitionSeconds_ <= 0 || elapsed >= transitionSeconds_ || elapsed < 0) return to_[g];
    float t = float(elapsed / transitionSeconds_);
    return from_[g] + (to_[g] - from_[g]) * t;
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds) {
    int index = SnapshotIndex(snapshot.name);
    // The snapshot is matched by mixer and name, so a handle loaded from its own asset file works
    // as well as one from FindSnapshot.
    if (snapshot.audioMixer != this || index < 0) {
        Log::Info("Audio mixer " + name_ + " has no snapshot " + snapshot.name);
        return;
    }
    double now = Now();
    // The levels heard now become the new start, so interrupting a fade causes no jump: one from 0
    // to -20 dB stopped halfway continues from -10. They are gathered before any transition field
    // changes, because VolumeAt reads them all, and with one clock reading for the whole set.
    std::vector<float> here(to_.size());
    for (size_t g = 0; g < to_.size(); ++g)
        here[g] = VolumeAt(int(g), now);
    from_ = std::move(here);
    to_ = snapshotVolumes_[size_t(index)];
    transitionStart_ = now;
    // Zero, negative, infinite and NaN durations all switch at once.
    transitionSeconds_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
    // Names the target from the moment the transition starts, not once it has finished.
    currentSnapshot_ = index;
}

bool AudioMixer::TransitionTo(std::string_view snapshot, float seconds) {
    const AudioMixerSnapshot* s = FindSnapshot(snapshot);
    if (!s) {
        Log::Info("Audio mixer " + name_ + " has no snapshot " + std::string(snapshot));
        return false;
    }
    TransitionTo(*s, seconds);
    return true;
}

const AudioMixerSnapshot* AudioMixer::currentSnapshot() const {
    return currentSnapshot_ < 0 ? nullptr : snapshots_[size_t(currentSnapshot_)].get();
}

// Uses the same time window as VolumeAt, so it turns false just when the levels reach their
// target.
bool AudioMixer::inTransition() const {
    double elapsed = Now() - transitionStart_;
    return transitionSeconds_ > 0 && elapsed >= 0 && elapsed < transitionSeconds_;
}

// --- Levels -------------------------------------------------------------------------------------------

float AudioMixer::GroupVolume(std::string_view group) const {
    int g = GroupIndex(group);
    return VolumeAt(g < 0 ? 0 : g, Now());
}

float AudioMixer::GroupGain(std::string_view group) const {
    int g = GroupIndex(group);
    if (g < 0) {
        // insert reports true only for a name not seen before, so a source asking again and again
        // logs its unknown group once.
        if (reportedUnknownGroups_.insert(std::string(group)).second)
            Log::Info("Audio mixer " + name_ + " has no group " + std::string(group) + "; it plays through " +
                      groupEntries_[0].name);
        g = 0;
    }
    double now = Now();
    float gain = 1;
    // Climbs from the group to the root, multiplying gains, which adds up decibels: a group at -20
    // dB under a root at -20 dB gives 0.1 * 0.1 = 0.01. The climb ends because a parent's index is
    // below its child's and the root's is -1. It stops early at 0, which no further factor can
    // raise.
    for (int at = g; at >= 0 && gain > 0; at = parent_[size_t(at)]) {
        gain *= DecibelsToLinear(VolumeAt(at, now));
        // Parameters apply at each level of the climb, so one exposed on a parent also turns down
        // its children. Several on the same group multiply together.
        for (size_t p = 0; p < parameterEntries_.size(); ++p)
            if (parameterEntries_[p].group == groupEntries_[size_t(at)].name)
                gain *= DecibelsToLinear(parameterValues_[p]);
    }
    return gain;
}

}  // namespace mh
