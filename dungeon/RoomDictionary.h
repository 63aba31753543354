#pragma once
// The builder's room map: placed rooms by id, enumerating in the order they were added (breadth-first from
// the entrance). Rooms keep their addresses until the map is cleared. A dungeon holds a few dozen rooms at
// most, so lookups scan: faster than hashing at this size, and the order comes for free.

#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "dungeon/Room.h"

namespace mh {

class RoomDictionary {
    using Storage = std::vector<std::unique_ptr<Room>>;

public:
    // Walks the rooms (as Room&) in the order they were added.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Room;
        using difference_type = std::ptrdiff_t;
        using pointer = Room*;
        using reference = Room&;
        iterator() = default;
        explicit iterator(Storage::const_iterator it) : it_(it) {}
        Room& operator*() const { return **it_; }
        Room* operator->() const { return it_->get(); }
        iterator& operator++() {
            ++it_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const iterator&) const = default;

    private:
        Storage::const_iterator it_;
    };

    iterator begin() const { return iterator(rooms_.begin()); }
    iterator end() const { return iterator(rooms_.end()); }
    size_t size() const { return rooms_.size(); }
    bool empty() const { return rooms_.empty(); }

    // The room with that id, or null.
    Room* Find(std::string_view id) const {
        for (const auto& r : rooms_)
            if (r->id == id) return r.get();
        return nullptr;
    }
    bool ContainsKey(std::string_view id) const { return Find(id) != nullptr; }
    // Adds a room under its id; the caller makes sure the id is not taken yet.
    Room& Add(std::unique_ptr<Room> room) {
        rooms_.push_back(std::move(room));
        return *rooms_.back();
    }
    // Hands the rooms over (the builder recycles them) and leaves the map empty.
    Storage TakeAll() { return std::exchange(rooms_, {}); }
    void Clear() { rooms_.clear(); }

private:
    Storage rooms_;
};

}  // namespace mh
