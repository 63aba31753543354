#pragma once
// A sound effect source (assets/sound/effects/*.sfx): a few settings for the whole sound, then its voices,
// each a section of voice parameters (see VoiceParser.h):
//
//   # pistol: a bright crack over a short low thump
//   peak -3                    dBFS the loudest sample is scaled to (default -3)
//   echo 0.09 0.3 0.25         seconds between repeats, feedback, mix (optional)
//   room 0.4 0.5 0.3           a reverb behind it: size, damping, mix (optional)
//   length 0.5                 seconds (optional; otherwise it ends when the last voice and echo have)
//   seed 7                     varies the noise (optional)
//
//   [voice crack]
//   wave noise
//   filter highpass 2500
//   env 0 0.04 0 0.03
//
//   [voice thump]
//   wave sine
//   freq 160
//   slide 2 0.5 0.06
//   env 0.001 0.05 0.2 0.08
//
// The sound is rendered mono and scaled so that its loudest sample sits at the peak level.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/soundbake/Echo.h"
#include "tools/soundbake/Reverb.h"
#include "tools/soundbake/Voice.h"

namespace mh::soundbake {

struct EffectSource {
    struct NamedVoice {
        std::string name;
        int line = 0;
        VoiceParams params;
    };

    std::string file;
    double peakDb = -3;
    std::optional<double> length;
    EchoParams echo;
    ReverbParams room;
    double roomMix = 0;
    uint64_t seed = 1;
    std::vector<NamedVoice> voices;
};

EffectSource ParseEffect(const std::string& text, const std::string& file);
EffectSource LoadEffect(const std::string& path);

// Mono samples, peak-normalised; throws SoundError if the sound comes out silent.
std::vector<float> RenderEffect(const EffectSource& effect, int sampleRate);

}  // namespace mh::soundbake
