#include "tools/soundbake/Oscillator.h"

#include <array>
#include <cmath>
#include <numbers>

namespace mh::soundbake {

namespace {

constexpr int kSineTableSize = 4096;

const std::array<float, kSineTableSize + 1>& SineTable() {
    static const std::array<float, kSineTableSize + 1> table = [] {
        std::array<float, kSineTableSize + 1> t{};
        for (int i = 0; i <= kSineTableSize; ++i)
            t[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * double(i) / kSineTableSize));
        return t;
    }();
    return table;
}

// The correction that rounds off a jump of height 2 at phase 0, for a wave stepping dt per sample.
double JumpCorrection(double phase, double dt) {
    if (phase < dt) {
        double x = phase / dt;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - dt) {
        double x = (phase - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

double Wrap(double phase) {
    return phase - std::floor(phase);
}

// Ratios of the metal wave's partials: far from any chord, so the sum rings instead of sounding a note.
constexpr double kMetalRatios[6] = {1.0, 1.483, 1.797, 2.531, 2.682, 3.907};

}  // namespace

bool ParseWave(std::string_view word, Wave& out) {
    static constexpr std::pair<std::string_view, Wave> kNames[] = {
        {"sine", Wave::Sine},         {"square", Wave::Square}, {"saw", Wave::Saw},
        {"triangle", Wave::Triangle}, {"noise", Wave::Noise},   {"pink", Wave::Pink},
        {"brown", Wave::Brown},       {"hold", Wave::Hold},     {"metal", Wave::Metal},
    };
    for (const auto& [name, wave] : kNames) {
        if (name == word) {
            out = wave;
            return true;
        }
    }
    return false;
}

bool WaveHasPitch(Wave wave) {
    return wave != Wave::Noise && wave != Wave::Pink && wave != Wave::Brown;
}

float SineOfCycles(double cycles) {
    const auto& table = SineTable();
    double pos = Wrap(cycles) * kSineTableSize;
    int i = int(pos);
    if (i >= kSineTableSize) i = kSineTableSize - 1;
    float frac = float(pos - i);
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * frac;
}

Oscillator::Oscillator(Wave wave, double pulseWidth, uint64_t seed)
    : wave_(wave), pulse_(pulseWidth), noise_(seed) {
    // The metal partials start spread out; all at phase 0 they would give one loud click.
    for (int i = 0; i < 6; ++i)
        metalPhase_[i] = double(noise_.NextBits()) / 4294967296.0;
}

float Oscillator::Pulse(double phase, double step) const {
    double value = phase < pulse_ ? 1.0 : -1.0;
    value += JumpCorrection(phase, step);
    value -= JumpCorrection(Wrap(phase + 1.0 - pulse_), step);
    // A narrow pulse spends most of its time low; take that offset away so layers mix around zero.
    return float(value - (2.0 * pulse_ - 1.0));
}

float Oscillator::Next(double step, double phaseShift) {
    double phase = phaseShift == 0 ? phase_ : Wrap(phase_ + phaseShift);
    float out = 0;
    switch (wave_) {
        case Wave::Sine:
            out = SineOfCycles(phase);
            break;
        case Wave::Square:
            out = Pulse(phase, step);
            break;
        case Wave::Saw:
            out = float(2.0 * phase - 1.0 - JumpCorrection(phase, step));
            break;
        case Wave::Triangle:
            out = float(4.0 * std::abs(phase - 0.5) - 1.0);
            break;
        case Wave::Noise:
            out = noise_.Next();
            break;
        case Wave::Pink: {
            // Three smoothed copies of the same white noise at octave-spaced corners, plus a little of the
            // white itself: close enough to a -3 dB per octave slope for game sounds.
            float white = noise_.Next();
            pink_[0] += 0.30f * (white - pink_[0]);
            pink_[1] += 0.06f * (white - pink_[1]);
            pink_[2] += 0.012f * (white - pink_[2]);
            out = 0.25f * white + 0.9f * pink_[0] + 1.6f * pink_[1] + 2.8f * pink_[2];
            break;
        }
        case Wave::Brown:
            brown_ = 0.99f * brown_ + 0.1f * noise_.Next();
            out = brown_;
            break;
        case Wave::Hold:
            if (phase_ + step >= 1.0 || held_ == 0) held_ = noise_.Next();
            out = held_;
            break;
        case Wave::Metal: {
            double sum = 0;
            for (int i = 0; i < 6; ++i) {
                double p = metalPhase_[i];
                sum += p < 0.5 ? 1.0 : -1.0;
                metalPhase_[i] = Wrap(p + step * kMetalRatios[i]);
            }
            out = float(sum / 3.0);
            break;
        }
    }
    phase_ = Wrap(phase_ + step);
    return out;
}

}  // namespace mh::soundbake
