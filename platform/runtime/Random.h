#pragma once
// Random numbers. A run has one seed; every draw comes from one of a few named streams seeded from it, so
// a run started with the same seed and the same input is the same run on every machine, and the streams
// stay apart: drawing more particles or pitching a sound differently never moves a room, a spawn or a
// drop. Gameplay streams: Dungeon (the level's graph and templates), Spawns (enemy counts, kinds,
// cells), Drops (chests and their items), AI (movement speeds, enemy decisions). Cosmetic streams:
// Particles, Pitch (sound effects), Shake (the camera).
//
// Each World owns its streams (World::random()); the run's seed enters with World::SeedRun, set by
// whoever starts the run (the program from --seed or a fresh seed, a test from its own). Code outside
// any world (tools) draws from a fallback set seeded with 1.
//
// No std:: distributions: their results differ between standard libraries. Draws follow the game's two
// forms: integers from the minimum (included) to the maximum (excluded), floats both ends included.

#include <array>
#include <cstdint>
#include <string_view>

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
    // The generator's position, for state hashes and replays.
    uint64_t StateWord(int i) const { return state_[i & 1]; }
    // Puts the generator back where StateWord read it (a saved run goes on from its level's start). Two
    // zero words, which the generator can never reach, leave it as it is.
    void SetState(uint64_t word0, uint64_t word1) {
        if (word0 == 0 && word1 == 0) return;
        state_[0] = word0;
        state_[1] = word1;
    }

private:
    uint64_t state_[2];
};

enum class RandomStream : uint8_t { Dungeon, Spawns, Drops, AI, Particles, Pitch, Shake, Count };

std::string_view RandomStreamName(RandomStream stream);
constexpr bool IsCosmetic(RandomStream stream) {
    return stream == RandomStream::Particles || stream == RandomStream::Pitch ||
           stream == RandomStream::Shake;
}

class RandomStreams {
public:
    explicit RandomStreams(uint64_t runSeed = 1) { Seed(runSeed); }
    // Every stream starts over from the run seed (each from its own mix of the seed and its name, so a
    // stream's numbers do not depend on which other streams exist).
    void Seed(uint64_t runSeed);
    uint64_t runSeed() const { return runSeed_; }
    RandomSource& operator[](RandomStream stream) { return sources_[size_t(stream)]; }
    const RandomSource& operator[](RandomStream stream) const { return sources_[size_t(stream)]; }

private:
    uint64_t runSeed_ = 1;
    std::array<RandomSource, size_t(RandomStream::Count)> sources_;
};

// The current world's streams, for game code.
class Random {
public:
    static RandomSource& Stream(RandomStream stream);
    static int Range(RandomStream stream, int min, int max) { return Stream(stream).Range(min, max); }
    static float Range(RandomStream stream, float min, float max) { return Stream(stream).Range(min, max); }
    // Starts every stream of the current world (or the fallback set) over from this seed.
    static void InitState(uint64_t seed);
    static RandomStreams& Streams();
};

// A seed for a run nobody chose one for: from the system's entropy source, mixed with the clock.
uint64_t FreshRunSeed();

}  // namespace mh
