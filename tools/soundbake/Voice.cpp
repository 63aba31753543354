#include "tools/soundbake/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mh::soundbake {

namespace {

// Coefficient updates of a sweeping filter every this many samples: the sweep is smooth to the ear and
// the tangent is not taken per sample.
constexpr size_t kFilterUpdate = 16;
// Vibrato is worked out this often too; at 44.1 kHz that is every 0.2 ms, far finer than any wobble.
constexpr size_t kVibratoUpdate = 8;

// A smooth saturation curve close to tanh, without its cost: the drive runs per sample on every driven
// note of the music.
double Saturate(double x) {
    if (x > 3) return 1;
    if (x < -3) return -1;
    double x2 = x * x;
    return x * (27 + x2) / (27 + 9 * x2);
}

// A multiplier that moves from `from` to `to` over `samples` samples evenly in octaves, one step at a time.
class Glide {
public:
    Glide(double from, double to, double samples) : value_(from), target_(to) {
        if (samples >= 1 && from > 0 && to > 0 && from != to) {
            step_ = std::pow(to / from, 1.0 / samples);
            remaining_ = size_t(samples);
        } else {
            value_ = to;
        }
    }
    double value() const { return value_; }
    void Advance() {
        if (remaining_ == 0) return;
        value_ = --remaining_ == 0 ? target_ : value_ * step_;
    }
    bool moving() const { return remaining_ > 0; }

private:
    double value_, target_, step_ = 1;
    size_t remaining_ = 0;
};

}  // namespace

std::vector<float> RenderVoice(const VoiceParams& v, const NoteOn& note, int sampleRate) {
    const double rate = sampleRate;
    double base =
        v.frequency.value_or(note.frequency) * std::exp2((v.transpose + v.detuneCents / 100.0) / 12.0);
    double gateSeconds = v.gate.value_or(note.gateSeconds);

    Envelope envelope(v.envelope, gateSeconds, sampleRate);
    Oscillator osc(v.wave, std::clamp(v.pulseWidth, 0.01, 0.99), note.seed);
    Filter filter(v.filter, v.resonance, sampleRate);
    Glide pitch(v.slideFrom, v.slideTo, v.slideTime * rate);
    Glide cutoff(v.cutoffFrom, v.cutoffTo, v.cutoffTime * rate);
    filter.SetCutoff(cutoff.value());

    const size_t length = envelope.Length();
    std::vector<float> out(length, 0.f);
    const double amplitude = v.gain * note.velocity;
    const double fmDecayStep = v.fmDecay > 0 ? std::exp(-1.0 / (v.fmDecay * rate)) : 1.0;
    const double crushSteps = v.crushBits > 0 ? std::exp2(v.crushBits - 1) : 0;
    const double driveGain = 1.0 + v.drive;
    const double driveNorm = v.drive > 0 ? 1.0 / Saturate(driveGain) : 1.0;
    const size_t vibratoStart = size_t(v.vibratoDelay * rate);
    double fmIndex = v.fmIndex, fmPhase = 0, vibratoPhase = 0, vibrato = 1, tremoloPhase = 0;
    float held = 0;

    for (size_t n = 0; n < length; ++n) {
        double freq = base * pitch.value();
        if (v.vibratoDepth > 0 && n >= vibratoStart) {
            if ((n - vibratoStart) % kVibratoUpdate == 0) {
                vibrato = std::exp2(v.vibratoDepth / 12.0 * SineOfCycles(vibratoPhase));
                vibratoPhase += v.vibratoRate * kVibratoUpdate / rate;
            }
            freq *= vibrato;
        }
        double step = std::min(freq / rate, 0.49);
        double shift = 0;
        if (v.fmIndex > 0) {
            // The index is in radians of the carrier; the oscillator takes cycles.
            shift = fmIndex / (2.0 * std::numbers::pi) * SineOfCycles(fmPhase);
            fmPhase += step * v.fmRatio;
            fmPhase -= std::floor(fmPhase);
            fmIndex *= fmDecayStep;
        }
        double s = osc.Next(step, shift);
        if (v.filter != FilterKind::None) {
            if (cutoff.moving() && n % kFilterUpdate == 0) filter.SetCutoff(cutoff.value());
            s = filter.Process(float(s));
        }
        s *= envelope.Next();
        if (v.drive > 0) s = Saturate(driveGain * s) * driveNorm;
        if (crushSteps > 0) {
            if (n % size_t(v.crushHold) == 0) held = float(std::round(s * crushSteps) / crushSteps);
            s = held;
        } else if (v.crushHold > 1) {
            if (n % size_t(v.crushHold) == 0) held = float(s);
            s = held;
        }
        if (v.tremoloDepth > 0) {
            s *= 1.0 - v.tremoloDepth * (0.5 - 0.5 * SineOfCycles(tremoloPhase + 0.25));
            tremoloPhase += v.tremoloRate / rate;
        }
        out[n] = float(s * amplitude);
        pitch.Advance();
        cutoff.Advance();
    }
    return out;
}

}  // namespace mh::soundbake
