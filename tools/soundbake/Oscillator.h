#pragma once
// One sound source of a voice: a waveform at a given phase step, or one of the noises.
//
// Saw and square are band-limited at their jumps (a short polynomial correction), so high notes do not fold
// back into harsh inharmonic whistles; triangle and the noises are used as they are.

#include <cstdint>
#include <string_view>

#include "tools/soundbake/Noise.h"

namespace mh::soundbake {

enum class Wave {
    Sine,
    Square,  // pulse width from 0 to 1; 0.5 is a square
    Saw,
    Triangle,
    Noise,  // white
    Pink,   // white noise tilted towards the lows: rumble with some hiss
    Brown,  // deeper still: thunder, grinding stone
    Hold,   // white noise held for one period of the pitch: pitched, gritty
    Metal,  // six detuned pulse waves at clashing ratios: cymbals, bells, clinks
};

bool ParseWave(std::string_view word, Wave& out);
// True for the waves that need a pitch.
bool WaveHasPitch(Wave wave);

// sin(2π·cycles), from a table; fast and identical on every machine that builds the same table.
float SineOfCycles(double cycles);

class Oscillator {
public:
    Oscillator(Wave wave, double pulseWidth, uint64_t seed);

    // The next sample at a frequency of step cycles per sample; phaseShift (in cycles) bends the phase for
    // frequency modulation.
    float Next(double step, double phaseShift = 0);

private:
    float Pulse(double phase, double step) const;

    Wave wave_;
    double pulse_;
    double phase_ = 0;
    double metalPhase_[6] = {};
    Noise noise_;
    float held_ = 0;
    float pink_[3] = {};
    float brown_ = 0;
};

}  // namespace mh::soundbake
