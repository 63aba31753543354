#pragma once
// A fingerprint of the gameplay state, for determinism checks (the same seed and input must give the same
// run) and replays: the frame count and game time, every active entity that takes part in physics (its
// name, position and rotation, bit for bit), and the positions of the gameplay random streams. Cosmetic
// streams (particles, pitch, shake) and drawing state are left out, so changing how things look never
// changes the fingerprint.
//
// GameplayStateParts splits a fuller fingerprint into named parts, so a replay that parts from its
// recording can say what went different first: the clock, positions, health, ammunition (every weapon the
// player carries: clip, total, reload), score (score, multiplier and the game's state), rooms (each placed
// room's id, lit, visited and cleared) and random (the gameplay streams).

#include <array>
#include <cstdint>
#include <string>

namespace mh {

class World;

uint64_t GameplayStateHash(const World& world);

struct GameplayStateParts {
    static constexpr size_t kCount = 7;
    static constexpr std::array<const char*, kCount> kNames = {"clock", "positions", "health", "ammunition",
                                                               "score", "rooms",     "random"};
    std::array<uint64_t, kCount> values{};

    bool operator==(const GameplayStateParts&) const = default;
    // The names of the parts that differ, joined by ", " ("" when none do).
    std::string Differences(const GameplayStateParts& other) const;
};

GameplayStateParts GameplayStateFingerprint(const World& world);

}  // namespace mh
