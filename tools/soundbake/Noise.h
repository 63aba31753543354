#pragma once
// The baker's own noise source. Every noise voice gets its seed from its place in the source (voice, repeat,
// note), so the same source always bakes to the same bytes on every machine and compiler.

#include <cstdint>

namespace mh::soundbake {

// Mixes a number into a well-spread 64-bit value; used to derive seeds and as the generator's first state.
inline uint64_t MixBits(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

inline uint64_t CombineSeed(uint64_t seed, uint64_t part) {
    return MixBits(seed ^ (part * 0x2545f4914f6cdd1dull + 0x632be59bd9b4e019ull));
}

class Noise {
public:
    explicit Noise(uint64_t seed) : state_(MixBits(seed) | 1) {}

    uint32_t NextBits() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return uint32_t((state_ * 0x2545f4914f6cdd1dull) >> 32);
    }

    // Uniform in [-1, 1).
    float Next() { return float(double(NextBits()) * (2.0 / 4294967296.0) - 1.0); }

private:
    uint64_t state_;
};

}  // namespace mh::soundbake
