#pragma once
// The player's settings: integers by key ("musicVolume", "soundsVolume"), kept in "settings.json" in the
// data folder (platform/DataFolder.h) as a small JSON object a person can read and edit:
//
//   { "musicVolume": 10, "soundsVolume": 8 }
//
// The file is read on first use. A change is written at once, through WriteFileAtomically, so quitting,
// a crash or a phone killing the app never loses it and never leaves half a file; Save only retries a
// write that failed. A damaged file is reported in one error line naming it, kept aside as
// "settings.json.damaged" for a person to look at, and the store starts again from defaults. A file that
// cannot be read at all (not a regular file, larger than kMaxSettingsFileBytes, not permitted), or a
// damaged one that cannot be moved aside, is left as it is: the store plays on with defaults and writes
// nothing over it, so the player's values are never lost.
// Main thread only, like every other engine service.

#include <filesystem>
#include <string_view>

namespace mh {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Writes what a failed write left unsaved. False (logged) when the file cannot be written.
    static bool Save();

    // <data folder>/settings.json.
    static std::filesystem::path FilePath();
    // Forgets the values in memory; the next call reads the file again. The store also rereads on its
    // own when the data folder changes.
    static void Reload();
};

}  // namespace mh
