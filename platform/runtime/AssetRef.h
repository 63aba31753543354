#pragma once
// A typed reference to a data asset that is resolved where it is used rather than where it is read. A
// record low in the game (GameResources) can then name assets whose types belong to the parts above it:
// the field holds only the asset's path, and the class T need be complete only where the reference is
// followed.
//
//   AssetRef<const SoundEffectSO> doorSound;       // authored as "data/sounds/Door.json"
//   if (doorSound) Play(doorSound.get());          // loads (once) through Assets::LoadMutable<T>
//
// Reading the field checks that the file is there, so a reference to a missing file is reported against
// the field, as for plain asset pointers; a damaged file is logged by the asset database when the
// reference is first followed, and the reference then reads as null.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : path_(std::move(path)) {}

    // The asset's path, "" for none.
    const std::string& path() const { return path_; }

    // The asset, loaded on first use and kept; null for no path or a file that does not load.
    T* get() const {
        if (!resolved_ && !path_.empty()) {
            // An unresolved reference is asked again next time: the database remembers the failure, so
            // that costs a lookup and logs nothing.
            resolved_ = Assets::LoadMutable<std::remove_const_t<T>>(path_);
        }
        return resolved_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Read from an authored path (a string, or null for none).
    void VisitField(FieldVisitor& v, std::string_view name) {
        if (v.IsNull(name)) {
            Reset({});
            return;
        }
        std::string path;
        if (!v.VisitText(name, path)) return;
        if (!path.empty()) {
            std::string why;
            if (Assets::Locate(path, why).empty()) {
                v.ReportError(name, "asset " + path + " " + why);
                return;
            }
        }
        Reset(std::move(path));
    }

private:
    void Reset(std::string path) {
        path_ = std::move(path);
        resolved_ = nullptr;
    }

    std::string path_;
    mutable T* resolved_ = nullptr;
};

// An authored list of asset references ("playerDetailsList": ["a.json", "b.json"]). Indexing and walking
// it yield the assets themselves (null for an entry that does not load).
template <class T>
class AssetRefList {
public:
    class Iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(const AssetRef<T>* at) : at_(at) {}
        T* operator*() const { return at_->get(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const AssetRef<T>* at_ = nullptr;
    };

    size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    T* operator[](size_t i) const { return refs_[i].get(); }
    Iterator begin() const { return Iterator(refs_.data()); }
    Iterator end() const { return Iterator(refs_.data() + refs_.size()); }
    // The references themselves (their paths).
    const std::vector<AssetRef<T>>& refs() const { return refs_; }

    void VisitField(FieldVisitor& v, std::string_view name) { v(name, refs_); }

private:
    std::vector<AssetRef<T>> refs_;
};

}  // namespace mh
