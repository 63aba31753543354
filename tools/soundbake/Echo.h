#pragma once
// Feedback delays: a mono echo for sound effects, and a stereo one whose repeats bounce between the sides
// for music tracks. Each repeat passes a gentle low pass, so repeats grow darker as well as softer, like
// sound coming back from far walls.

#include <cstddef>
#include <vector>

namespace mh::soundbake {

struct EchoParams {
    double delaySeconds = 0;
    double feedback = 0;  // 0 to 0.95: the level of each repeat against the one before
    double mix = 0;       // level of the echoes against the dry sound
    bool enabled() const { return delaySeconds > 0 && mix > 0; }
    // Seconds until the repeats have fallen below -80 dB.
    double TailSeconds() const;
};

// In place, over the whole buffer; the caller leaves room at the end for the repeats.
void ApplyEcho(std::vector<float>& mono, const EchoParams& echo, int sampleRate);
// Interleaved stereo, in place: the first repeat comes back on the left, the next on the right, and so on.
void ApplyPingPongEcho(std::vector<float>& stereo, const EchoParams& echo, int sampleRate);

}  // namespace mh::soundbake
