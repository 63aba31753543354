/*
 * Finds asset files under a list of root folders, reads them as text or JSON fields, and keeps the
 * process-wide tables of loaded assets. Locate checks a relative path and searches the roots;
 * Resolve adds logging, and ReadText goes through Resolve. One table maps a path to its entry, the
 * other an object's address back to its path, and Clear empties both.
 */
#include "platform/runtime/Assets.h"

#include <unordered_map>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/JsonFieldReader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"

namespace mh {

namespace {
// A function-local static is built on first call, so other static initialisers can use the list
// whatever order they run in.
std::vector<std::filesystem::path>& RootList() {
    static std::vector<std::filesystem::path> roots;
    return roots;
}
std::unordered_map<const void*, std::string>& Addresses() {
    static std::unordered_map<const void*, std::string> paths;
    return paths;
}
}  // namespace

std::map<std::string, Assets::Entry, std::less<>>& Assets::Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

void Assets::SetRoots(std::vector<std::filesystem::path> roots) {
    RootList() = std::move(roots);
}
const std::vector<std::filesystem::path>& Assets::Roots() {
    return RootList();
}

std::filesystem::path Assets::Resolve(std::string_view path) {
    std::string why;
    std::filesystem::path full = Locate(path, why);
    if (!full.empty()) return full;
    // The text Locate puts in `why` also selects the message here, so the two spellings of "not
    // found" must stay the same.
    if (why == "not found") {
        Log::Error("Asset " + std::string(path) + " not found");
    } else {
        Log::Error("Asset path \"" + std::string(path) + "\" " + why);
    }
    return {};
}

// Logs nothing: an empty result means failure and `why` says which, so callers can report it in
// their own way.
std::filesystem::path Assets::Locate(std::string_view path, std::string& why) {
    std::filesystem::path rel(std::string{path});
    if (path.empty() || rel.is_absolute() || rel.has_root_name()) {
        why = "must be relative to the assets folder";
        return {};
    }
    // Compares whole path parts: "a..b/x.json" passes, while "data/../x.json" is refused even
    // though it would end up inside the folder.
    for (const auto& part : rel)
        if (part == "..") {
            why = "leaves the assets folder";
            return {};
        }
    // The first root holding the file wins, so the order given to SetRoots decides between
    // duplicates.
    for (const auto& root : RootList()) {
        std::filesystem::path full = root / rel;
        // With an error code, a file system failure counts as no match here instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(full, ec)) return full;
    }
    why = "not found";
    return {};
}

Assets::Entry* Assets::Find(std::string_view path) {
    auto& m = Entries();
    auto it = m.find(path);
    return it == m.end() ? nullptr : &it->second;
}

Assets::Entry& Assets::Insert(std::string_view path, std::type_index type) {
    // A path already present keeps its entry and only has its type replaced. Map nodes do not
    // move, so the returned reference survives later inserts.
    Entry& e = Entries()[std::string(path)];
    e.type = type;
    return e;
}

void Assets::Forget(std::string_view path) {
    auto& m = Entries();
    if (auto it = m.find(path); it != m.end()) m.erase(it);
}

void Assets::LogSelfReference(std::string_view path) {
    Log::Error(std::string(path) + ": contains itself, directly or through other assets");
}

void Assets::RememberAddress(const void* object, std::string_view path) {
    Addresses()[object] = std::string(path);
}

bool Assets::CheckType(std::string_view path, const Entry& entry, std::type_index type) {
    if (entry.type == type) return true;
    Log::Error("Asset " + std::string(path) + " is asked for as two different kinds of asset");
    return false;
}

std::string Assets::PathOf(const void* asset) {
    auto& a = Addresses();
    auto it = a.find(asset);
    return it == a.end() ? std::string() : it->second;
}

// The roots stay, so loading can start again without another SetRoots.
void Assets::Clear() {
    Entries().clear();
    Addresses().clear();
}

size_t Assets::LoadedCount() {
    size_t n = 0;
    // Failed loads keep an entry too, so they are left out of the count.
    for (auto& [k, e] : Entries())
        n += !e.failed;
    return n;
}

bool Assets::ReadText(std::string_view path, std::string& text, std::string& error) {
    std::filesystem::path full = Resolve(path);
    if (full.empty()) {
        // Resolve has already logged the exact reason; the caller gets this text for a refused
        // path as well.
        error = "not found";
        return false;
    }
    if (ReadFileBytes(full, kMaxJsonFileBytes, text, error) != FileReadStatus::Read) {
        if (error.empty()) error = "not found";
        return false;
    }
    return true;
}

bool Assets::ReadJsonFields(const AssetFile& file, const std::function<void(FieldVisitor&)>& fields) {
    nlohmann::json j;
    if (!ParseJsonFile(file, j)) return false;
    if (!j.is_object()) {
        Log::Error(file.path + ": expected a JSON object at the top");
        return false;
    }
    JsonFieldReader reader(file.path, j);
    // The callback runs before the errors are known, so on a false result the target may already
    // be partly filled.
    fields(reader);
    reader.CheckUnknownFields();
    for (const auto& e : reader.Errors())
        Log::Error(e);
    return reader.Errors().empty();
}

}  // namespace mh
