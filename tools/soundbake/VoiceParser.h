#pragma once
// The voice parameters shared by sound effect voices and music instruments, one per line:
//
//   wave KIND                 sine square saw triangle noise pink brown hold metal
//   pulse WIDTH               square only: 0.5 square, 0.1 thin and nasal
//   freq HZ|NOTE              fixed pitch ("freq 220" or "freq A3")
//   transpose SEMITONES       detune CENTS
//   slide FROM TO SECONDS     pitch multiplier glide (slide 4 1 0.05: from two octaves up down to the pitch)
//   vibrato RATE DEPTH [DELAY]   Hz, semitones, seconds before it starts
//   env ATTACK DECAY SUSTAIN RELEASE
//   filter KIND CUTOFF [TO SECONDS]   lowpass highpass bandpass (two-pole) lowpass1 highpass1 (one-pole)
//   resonance Q               fm RATIO INDEX [DECAY]     tremolo RATE DEPTH
//   drive AMOUNT              crush BITS [HOLD]          gain LEVEL
// effect voices only:  start SECONDS   gate SECONDS   repeat COUNT INTERVAL [SEMITONES [GAIN]]
//                      scatter SECONDS [SEMITONES]
// instruments only:    legato SHARE    pan POSITION

#include <string>

#include "tools/soundbake/SourceText.h"
#include "tools/soundbake/Voice.h"

namespace mh::soundbake {

enum class VoiceUse { Effect, Instrument };

// Applies one line to the voice. Returns false when its first word is not a voice parameter (the caller
// may know it, or reports it as unknown); throws SoundError when the word is one but its values are wrong.
bool ApplyVoiceParam(VoiceParams& voice, const SourceLine& line, VoiceUse use, const std::string& file);

}  // namespace mh::soundbake
