#pragma once
// The game's one seedable random source. Every draw in the game goes through it, so a run started with the
// same seed and the same input is the same run on every machine (no std:: distributions, whose results
// differ between standard libraries).

#include <cstdint>

namespace mh {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // Integer in [min, max): the maximum is excluded; equal bounds (or max < min) give the minimum.
    int Range(int min, int max);
    // Float in [min, max]: both bounds included.
    float Range(float min, float max);
    // Next raw 32 bits.
    uint32_t NextU32();

private:
    uint64_t state_[2];
};

// The process-wide source used by game code. Tests and the command line seed it.
class Random {
public:
    static void InitState(uint64_t seed) { Source().Seed(seed); }
    static int Range(int min, int max) { return Source().Range(min, max); }
    static float Range(float min, float max) { return Source().Range(min, max); }
    static RandomSource& Source();
};

}  // namespace mh
