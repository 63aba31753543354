#pragma once
// A voice's tone filter: two-pole low, high or band pass with resonance (a state-variable filter that stays
// stable while its cutoff sweeps), or a gentle one-pole low or high pass.

#include <string_view>

namespace mh::soundbake {

enum class FilterKind { None, LowPass, HighPass, BandPass, LowPass1, HighPass1 };

bool ParseFilterKind(std::string_view word, FilterKind& out);

class Filter {
public:
    // resonance is the filter's Q: 0.707 is flat, higher rings at the cutoff.
    Filter(FilterKind kind, double resonance, int sampleRate);

    void SetCutoff(double hz);
    float Process(float x);

private:
    FilterKind kind_;
    double damping_;
    int sampleRate_;
    double a1_ = 0, a2_ = 0, a3_ = 0;  // two-pole coefficients
    double s1_ = 0, s2_ = 0;           // two-pole state
    double onePole_ = 0, y_ = 0;       // one-pole coefficient and state
};

}  // namespace mh::soundbake
