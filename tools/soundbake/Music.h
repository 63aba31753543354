#pragma once
// Renders a score as a seamless stereo loop.
//
// Every track is rendered dry past the loop's end, long enough for its last notes' releases, its echoes and
// the shared reverb to die away; what rings past the end is then folded back onto the start. Since echo and
// reverb are linear, the folded loop is exactly what a listener hears on the second and every later pass
// of the loop, and its last sample runs into its first without a jump.

#include <vector>

#include "tools/soundbake/Score.h"

namespace mh::soundbake {

// Interleaved stereo, exactly one loop long, peak-normalised to the score's peak.
std::vector<float> RenderMusic(const Score& score, int sampleRate);
// The same before it is scaled to the peak: the sum as the score's volumes set it.
std::vector<float> MixMusic(const Score& score, int sampleRate);

// Frames in one loop of the score.
size_t LoopFrames(const Score& score, int sampleRate);

}  // namespace mh::soundbake
