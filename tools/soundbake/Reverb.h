#pragma once
// The music's room: a bank of feedback delays (combs) whose sum is smeared by two all-pass stages per side.
// The two sides use slightly different delay lengths, so a centred sound comes back wide. Everything in it
// is linear, which the loop seam relies on: the tail that rings past the loop's end can be folded onto its
// start and gives exactly what the reverb would have done playing the loop forever.

#include <vector>

namespace mh::soundbake {

struct ReverbParams {
    double size = 0.5;     // 0 to 1: how long the room rings
    double damping = 0.5;  // 0 to 1: how quickly its highs die

    double Feedback() const;
    // Seconds until the room has fallen below -80 dB.
    double TailSeconds(int sampleRate) const;
};

// Interleaved stereo in, the wet sound only out (same length).
std::vector<float> RenderReverb(const std::vector<float>& stereo, const ReverbParams& params, int sampleRate);

}  // namespace mh::soundbake
