/*
 * Turns one run seed into separate generators, one per stream, and draws integers and floats from
 * them. RandomStreams::Seed mixes the seed with each stream's name and hands the result to
 * RandomSource::Seed, which expands it into the two state words that NextU32 steps through. Either
 * form of Range uses up one NextU32 draw, except that the integer form with an empty range draws
 * nothing.
 */
#include "platform/runtime/Random.h"

#include <chrono>
#include <random>

#include "platform/runtime/World.h"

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
uint64_t NameHash(std::string_view name) {
    uint64_t h = 1469598103934665603ull;
    for (char c : name) {
        h ^= uint64_t(static_cast<unsigned char>(c));
        h *= 1099511628211ull;
    }
    return h;
}
// Indexed by RandomStream, so the order must follow the enum; the assert below catches only a
// wrong count. The names are also hashed into the seeds, so renaming one changes that stream's
// draws.
constexpr std::string_view kStreamNames[] = {"dungeon",   "spawns", "drops", "ai",
                                             "particles", "pitch",  "shake"};
static_assert(std::size(kStreamNames) == size_t(RandomStream::Count));
}  // namespace

void RandomSource::Seed(uint64_t seed) {
    // SplitMix advances seed in place, so the two calls mix different inputs. As the mixing is
    // one-to-one, the words differ and cannot both be zero.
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
    // Widened first, because max - min can overflow int. Range(3, 7) has span 4: a draw of
    // 0x80000000 picks 2 and returns 5.
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Multiply-shift maps 32 random bits onto the span without a modulo bias worth speaking of.
    uint64_t pick = (uint64_t(NextU32()) * span) >> 32;
    return int(int64_t(min) + int64_t(pick));
}

float RandomSource::Range(float min, float max) {
    double unit = double(NextU32()) / 4294967295.0;  // both ends reachable
    return float(double(min) + (double(max) - double(min)) * unit);
}

std::string_view RandomStreamName(RandomStream stream) {
    return size_t(stream) < std::size(kStreamNames) ? kStreamNames[size_t(stream)] : "";
}

void RandomStreams::Seed(uint64_t runSeed) {
    runSeed_ = runSeed;
    for (size_t i = 0; i < sources_.size(); ++i) {
        uint64_t mixed = runSeed ^ NameHash(kStreamNames[i]);
        sources_[i].Seed(SplitMix(mixed));
    }
}

RandomStreams& Random::Streams() {
    if (World::HasCurrent()) return World::Current().random();
    // Built on first use and then kept, so draws made outside a world continue one sequence until
    // InitState.
    static RandomStreams fallback(1);
    return fallback;
}

RandomSource& Random::Stream(RandomStream stream) {
    return Streams()[stream];
}

void Random::InitState(uint64_t seed) {
    Streams().Seed(seed);
}

uint64_t FreshRunSeed() {
    std::random_device device;
    uint64_t seed = (uint64_t(device()) << 32) ^ uint64_t(device());
    seed ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // Seeds people read, type and share: seven digits are plenty of dungeons.
    return SplitMix(seed) % 10000000ull;
}

}  // namespace mh
