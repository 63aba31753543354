/*
 * Holds integer settings in one process-wide map and mirrors them to a JSON file. Lookups and
 * changes first go through Loaded, which reads the file when nothing is loaded yet or the path has
 * changed; a change then rewrites the whole file through Write. Two flags steer the writes:
 * keepFile refuses them until the next load, and unsaved records that memory is ahead of the disk.
 */
#include "platform/persistence/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <optional>
#include <string>

#include "platform/persistence/DataFolder.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/Log.h"

namespace mh {

namespace {

// The transparent std::less<> lets find take a string_view without building a std::string for each
// lookup.
struct Store {
    bool loaded = false;
    std::filesystem::path file;  // where the values were read from
    std::map<std::string, int, std::less<>> values;
    bool unsaved = false;
    // The file could not be read or moved aside: writing would destroy what is in it.
    bool keepFile = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Why the text is not a settings file, or nothing when it is one.
std::optional<std::string> Parse(const std::string& text, std::map<std::string, int, std::less<>>& values) {
    // The false turns exceptions off, so a syntax error comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return "not valid JSON";
    if (!j.is_object()) return "not a JSON object";
    for (const auto& [key, value] : j.items()) {
        // The range is tested as long long before narrowing: 3000000000 is refused instead of
        // wrapping, and 10.0 is refused because it is stored as a float.
        bool isInt = value.is_number_integer() && value.get<long long>() >= std::numeric_limits<int>::min() &&
                     value.get<long long>() <= std::numeric_limits<int>::max();
        if (!isInt) return "\"" + key + "\" is not a whole number";
        values[key] = value.get<int>();
    }
    return std::nullopt;
}

void Load(Store& s) {
    // Resetting also drops unsaved changes and clears keepFile. Setting loaded before the read
    // means a failed read is not repeated on every access.
    s = Store{};
    s.loaded = true;
    s.file = SettingsStore::FilePath();
    std::string text, why;
    FileReadStatus status = ReadFileBytes(s.file, kMaxSettingsFileBytes, text, why);
    if (status == FileReadStatus::Missing) return;  // first run: every key has its default
    if (status == FileReadStatus::Unreadable) {
        // The player's levels may still be in it: it is left alone, and nothing is written over it.
        s.keepFile = true;
        Log::Error("Settings file " + s.file.string() + " cannot be read (" + why +
                   "); using default settings, and changes are not saved over it");
        return;
    }
    // Parse fills the map as it goes and may stop halfway, so it works on a local one and a bad
    // entry leaves no partial settings behind.
    std::map<std::string, int, std::less<>> values;
    std::optional<std::string> fault = Parse(text, values);
    if (!fault) {
        s.values = std::move(values);
        return;
    }
    std::error_code ec;
    std::filesystem::path aside = s.file;
    aside += ".damaged";
    // The rename replaces an earlier ".damaged" file. Once it succeeds, the next change creates a
    // fresh settings file.
    std::filesystem::rename(s.file, aside, ec);
    if (ec) s.keepFile = true;  // the only copy of what the player had stays where it is
    Log::Error(
        "Settings file " + s.file.string() + " is damaged (" + *fault + "); using default settings" +
        (ec ? ", and it could not be moved aside (" + ec.message() + "), so changes are not saved over it"
            : ", the damaged file is kept as " + aside.string()));
}

Store& Loaded() {
    Store& s = TheStore();
    if (!s.loaded || s.file != SettingsStore::FilePath()) Load(s);
    return s;
}

bool Write(Store& s) {
    if (s.keepFile) {
        // A refused write counts as unsaved too, so Save reports false while the value lives on in
        // memory.
        s.unsaved = true;
        return false;
    }
    // Starting from an object makes an empty map come out as {}; a default json would be null,
    // which Parse refuses.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : s.values)
        j[key] = value;
    std::string error;
    if (!WriteFileAtomically(s.file, j.dump(2) + "\n", error)) {
        Log::Error("Settings file " + s.file.string() + " was not saved: " + error);
        s.unsaved = true;
        return false;
    }
    s.unsaved = false;
    return true;
}

}  // namespace

std::filesystem::path SettingsStore::FilePath() {
    return std::filesystem::path(DataFolder()) / kFileName;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    return it == s.values.end() ? defaultValue : it->second;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    // Setting the same value again costs no write, unless an earlier one failed and this is a
    // chance to retry it.
    if (it != s.values.end() && it->second == value && !s.unsaved) return;
    s.values[std::string(key)] = value;
    Write(s);
}

bool SettingsStore::HasKey(std::string_view key) {
    Store& s = Loaded();
    return s.values.find(key) != s.values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    Write(s);
}

bool SettingsStore::Save() {
    Store& s = Loaded();
    return !s.unsaved || Write(s);
}

void SettingsStore::Reload() {
    // Only the flag changes here; the old values go when the next access calls Load.
    TheStore().loaded = false;
}

}  // namespace mh
