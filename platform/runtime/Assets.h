#pragma once
// The data-asset database. An asset is loaded once per path and lives until the database is cleared, so
// the same path always yields the same object and "the same asset" is a pointer comparison.
//
// Paths are relative to the asset roots ("data/levels/level1.json"); the first root holding the file wins.
// The default loader reads a JSON object and visits the class's Fields(); a class with a static
// LoadFromFile(const AssetFile&) loads itself (object templates, scenes, Tiled maps, images, sounds).
// A missing or damaged asset logs one error line naming the file and the field and yields null; the
// failure is remembered, so asking again costs nothing and logs nothing.

#include <concepts>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace mh {

class FieldVisitor;

// Optional base of data assets: the loader fills in where it came from.
struct DataAsset {
    virtual ~DataAsset() = default;
    std::string name;  // the file's name without folder and extension
    std::string path;  // as asked for
};

struct AssetFile {
    std::string path;                // as asked for
    std::filesystem::path fullPath;  // on disk
};

class Assets {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& Roots();
    // The file on disk for an asset path; empty (and logged) if no root holds it. Paths that climb out of
    // the roots ("../x", absolute paths) are refused.
    static std::filesystem::path Resolve(std::string_view path);
    // The same without the log line: why says what is wrong ("not found", "leaves the assets folder").
    static std::filesystem::path Locate(std::string_view path, std::string& why);

    template <class T>
    static const T* Load(std::string_view path) {
        return LoadMutable<T>(path);
    }
    // Assets are read-only once loaded; the one record the game writes (the chosen character) uses this.
    // With whyMissing, a path that names no file is not logged; the reason goes there instead, for a
    // loader that reports it with its own context (the field that refers to the asset). Damaged files
    // are logged either way.
    template <class T>
    static T* LoadMutable(std::string_view path, std::string* whyMissing = nullptr);

    // The path an asset was loaded from ("" if the pointer is not an asset).
    static std::string PathOf(const void* asset);
    // Forgets every asset (tests use it to start from a clean database). Pointers handed out dangle.
    static void Clear();
    static size_t LoadedCount();

    // Reads a whole file below the roots. Returns false and says why in error.
    static bool ReadText(std::string_view path, std::string& text, std::string& error);
    // Fills obj's fields from the JSON object in file; logs every finding; false if there were any.
    static bool ReadJsonFields(const AssetFile& file, const std::function<void(FieldVisitor&)>& fields);

private:
    struct Entry {
        std::type_index type = typeid(void);
        std::shared_ptr<void> object;
        bool loading = false;
        bool failed = false;
    };
    static std::map<std::string, Entry, std::less<>>& Entries();
    static Entry* Find(std::string_view path);
    static Entry& Insert(std::string_view path, std::type_index type);
    static void Forget(std::string_view path);
    static void LogSelfReference(std::string_view path);
    static void RememberAddress(const void* object, std::string_view path);
    static bool CheckType(std::string_view path, const Entry& entry, std::type_index type);
};

template <class T>
concept SelfLoadingAsset = requires(const AssetFile& f) {
    { T::LoadFromFile(f) } -> std::convertible_to<std::unique_ptr<T>>;
};

// A class with a member `bool ReadAssetFile(const AssetFile&)` reads a file format of its own (Tiled maps)
// but is otherwise loaded like the JSON assets: created, named and published before it reads its file, so
// assets that refer back to it while it loads (a level listing a room that names the level) resolve to it.
template <class T>
concept ReadsOwnAssetFile = requires(T& t, const AssetFile& f) {
    { t.ReadAssetFile(f) } -> std::same_as<bool>;
};

template <class T>
T* Assets::LoadMutable(std::string_view path, std::string* whyMissing) {
    if (Entry* e = Find(path)) {
        if (!CheckType(path, *e, typeid(T))) return nullptr;
        if (e->loading && !e->object) {
            LogSelfReference(path);
            return nullptr;
        }
        return e->failed ? nullptr : static_cast<T*>(e->object.get());
    }
    AssetFile file{std::string(path), whyMissing ? Locate(path, *whyMissing) : Resolve(path)};
    Entry& entry = Insert(path, typeid(T));
    if (file.fullPath.empty()) {
        entry.failed = true;
        return nullptr;  // Resolve has said why, or the caller will
    }
    entry.loading = true;
    if constexpr (SelfLoadingAsset<T>) {
        std::unique_ptr<T> loaded = T::LoadFromFile(file);
        Entry* again = Find(path);  // the map may have grown while loading
        again->loading = false;
        if (!loaded) {
            again->failed = true;
            return nullptr;
        }
        T* raw = loaded.get();
        again->object = std::shared_ptr<T>(std::move(loaded));
        RememberAddress(raw, path);
        return raw;
    } else {
        // Created before its fields are read, so assets that refer to each other in a circle resolve to
        // the same objects.
        auto object = std::make_shared<T>();
        T* raw = object.get();
        entry.object = object;
        RememberAddress(raw, path);
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            raw->path = std::string(path);
            raw->name = std::filesystem::path(std::string(path)).stem().string();
        }
        bool ok;
        if constexpr (ReadsOwnAssetFile<T>) {
            ok = raw->ReadAssetFile(file);
        } else {
            ok = ReadJsonFields(file, [raw](FieldVisitor& v) { raw->Fields(v); });
        }
        Entry* again = Find(path);
        again->loading = false;
        if (!ok) {
            again->failed = true;
            return nullptr;
        }
        return raw;
    }
}

}  // namespace mh
