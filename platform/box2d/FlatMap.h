#pragma once
// A hash map from 64-bit keys to 32-bit values, in one array (open addressing, linear probing). The physics
// world looks its records up through these: once a map has grown to the most it held, inserts and erases
// allocate nothing, where a node-based map allocates on every insert (every pooled shot switched on).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mh {

class FlatMap {
public:
    static constexpr uint32_t kNone = ~uint32_t(0);

    // The value of key, or kNone.
    uint32_t Find(uint64_t key) const {
        if (size_ == 0) return kNone;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.used) return kNone;
            if (s.key == key) return s.value;
        }
    }
    // Inserts key or overwrites its value.
    void Set(uint64_t key, uint32_t value) {
        if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = {key, value, true};
                ++size_;
                return;
            }
            if (s.key == key) {
                s.value = value;
                return;
            }
        }
    }
    bool Erase(uint64_t key) {
        if (size_ == 0) return false;
        size_t i = Home(key);
        for (;; i = (i + 1) & mask_) {
            if (!slots_[i].used) return false;
            if (slots_[i].key == key) break;
        }
        // Shift the entries after it back, so every entry stays reachable from its home slot.
        for (size_t j = i;;) {
            j = (j + 1) & mask_;
            if (!slots_[j].used) break;
            size_t home = Home(slots_[j].key);
            bool staysPut = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!staysPut) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].used = false;
        --size_;
        return true;
    }
    size_t size() const { return size_; }
    void Clear() {
        for (Slot& s : slots_)
            s.used = false;
        size_ = 0;
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t value = 0;
        bool used = false;
    };
    size_t Home(uint64_t key) const {
        // The finaliser of splitmix64: pointers and packed index pairs spread over every bit.
        key ^= key >> 30;
        key *= 0xbf58476d1ce4e5b9ull;
        key ^= key >> 27;
        key *= 0x94d049bb133111ebull;
        key ^= key >> 31;
        return size_t(key) & mask_;
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        size_ = 0;
        for (const Slot& s : old)
            if (s.used) Set(s.key, s.value);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace mh
