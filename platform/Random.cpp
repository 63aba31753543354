#include "platform/Random.h"

namespace mh {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void RandomSource::Seed(uint64_t seed) {
    state_[0] = SplitMix(seed);
    state_[1] = SplitMix(seed);
}

// xoroshiro128+ ; the upper 32 bits are the well-mixed ones.
uint32_t RandomSource::NextU32() {
    uint64_t s0 = state_[0], s1 = state_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
    state_[1] = Rotl(s1, 37);
    return uint32_t(result >> 32);
}

int RandomSource::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Multiply-shift maps 32 random bits onto the span without a modulo bias worth speaking of.
    uint64_t pick = (uint64_t(NextU32()) * span) >> 32;
    return int(int64_t(min) + int64_t(pick));
}

float RandomSource::Range(float min, float max) {
    double unit = double(NextU32()) / 4294967295.0;  // both ends reachable
    return float(double(min) + (double(max) - double(min)) * unit);
}

RandomSource& Random::Source() {
    static RandomSource source(1);
    return source;
}

}  // namespace mh
