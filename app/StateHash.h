#pragma once
// A fingerprint of the gameplay state, for determinism checks (the same seed and input must give the same
// run) and replays: the frame count and game time, every active entity that takes part in physics (its
// name, position and rotation, bit for bit), and the positions of the gameplay random streams. Cosmetic
// streams (particles, pitch, shake) and drawing state are left out, so changing how things look never
// changes the fingerprint.

#include <cstdint>

namespace mh {

class World;

uint64_t GameplayStateHash(const World& world);

}  // namespace mh
