/*
 * Filters a signal one sample at a time, with either a two-pole state-variable section or a
 * one-pole smoother. SetCutoff computes the coefficients for both and leaves the state alone, so
 * the cutoff can move between samples. It must run before the first Process: until then the
 * coefficients are zero, and low and band passes give silence.
 */
#include "tools/soundbake/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace mh::soundbake {

// On an unknown word, out is left untouched.
bool ParseFilterKind(std::string_view word, FilterKind& out) {
    static constexpr std::pair<std::string_view, FilterKind> kNames[] = {
        {"lowpass", FilterKind::LowPass},     {"highpass", FilterKind::HighPass},
        {"bandpass", FilterKind::BandPass},   {"lowpass1", FilterKind::LowPass1},
        {"highpass1", FilterKind::HighPass1},
    };
    for (const auto& [name, kind] : kNames) {
        if (name == word) {
            out = kind;
            return true;
        }
    }
    return false;
}

// Damping is 1/Q; the floor of 0.1 limits it to 10 and avoids dividing by zero.
Filter::Filter(FilterKind kind, double resonance, int sampleRate)
    : kind_(kind), damping_(1.0 / std::max(resonance, 0.1)), sampleRate_(sampleRate) {}

void Filter::SetCutoff(double hz) {
    // Keep well below half the sample rate, where the filter's warping runs away.
    hz = std::clamp(hz, 10.0, 0.45 * sampleRate_);
    double g = std::tan(std::numbers::pi * hz / sampleRate_);
    a1_ = 1.0 / (1.0 + g * (g + damping_));
    a2_ = g * a1_;
    a3_ = g * a2_;
    onePole_ = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / sampleRate_);
}

float Filter::Process(float x) {
    switch (kind_) {
        case FilterKind::None:
            return x;
        case FilterKind::LowPass1:
            y_ += onePole_ * (x - y_);
            return float(y_);
        case FilterKind::HighPass1:
            y_ += onePole_ * (x - y_);
            return float(x - y_);
        default:
            break;
    }
    // v1 is the band output and v2 the low; both need the old state, so s1_ and s2_ are updated
    // afterwards.
    double v3 = x - s2_;
    double v1 = a1_ * s1_ + a2_ * v3;
    double v2 = s2_ + a2_ * s1_ + a3_ * v3;
    s1_ = 2.0 * v1 - s1_;
    s2_ = 2.0 * v2 - s2_;
    switch (kind_) {
        case FilterKind::LowPass:
            return float(v2);
        case FilterKind::HighPass:
            // The high pass is what remains of the input after the damped band and the low are
            // taken out.
            return float(x - damping_ * v1 - v2);
        default:
            // Scaled so that the band's centre passes at full level whatever the resonance.
            return float(damping_ * v1);
    }
}

}  // namespace mh::soundbake
