#include "tools/soundbake/Envelope.h"

#include <algorithm>
#include <cmath>

namespace mh::soundbake {

namespace {

// How steep the decay and release curves are: the curve is exp(-kSteepness·x) for x from 0 to 1, stretched
// so that it reaches 0 at x = 1.
constexpr double kSteepness = 5.0;
const double kCurveEnd = std::exp(-kSteepness);

size_t Samples(double seconds, int sampleRate) {
    return size_t(std::llround(std::max(0.0, seconds) * sampleRate));
}

double Shape(double curve) {
    return (curve - kCurveEnd) / (1.0 - kCurveEnd);
}

}  // namespace

Envelope::Envelope(const AdsrTimes& times, double gateSeconds, int sampleRate)
    : attack_(Samples(times.attack, sampleRate)),
      decay_(Samples(times.decay, sampleRate)),
      gate_(Samples(gateSeconds, sampleRate)),
      release_(Samples(std::max(times.release, kShortestRelease), sampleRate)),
      sustain_(std::clamp(times.sustain, 0.0, 1.0)) {
    if (attack_ == 0) StartDecay();
}

void Envelope::StartDecay() {
    inStage_ = 0;
    level_ = 1;
    if (decay_ == 0) {
        stage_ = Stage::Sustain;
        level_ = sustain_;
        return;
    }
    stage_ = Stage::Decay;
    curve_ = 1;
    step_ = std::exp(-kSteepness / double(decay_));
}

void Envelope::StartRelease() {
    stage_ = Stage::Release;
    inStage_ = 0;
    // A gate that closes before the first sample still strikes the voice when it has no attack: a drum hit
    // is simply "env 0 0 0 0.3".
    from_ = n_ == 0 ? (attack_ == 0 ? 1.0 : 0.0) : level_;
    curve_ = 1;
    step_ = std::exp(-kSteepness / double(release_));
}

float Envelope::Next() {
    if (n_ == gate_ && stage_ != Stage::Release && stage_ != Stage::Done) StartRelease();
    double out = 0;
    switch (stage_) {
        case Stage::Attack:
            out = double(inStage_) / double(attack_);
            if (++inStage_ >= attack_) StartDecay();
            break;
        case Stage::Decay:
            out = sustain_ + (1.0 - sustain_) * Shape(curve_);
            curve_ *= step_;
            if (++inStage_ >= decay_) {
                stage_ = Stage::Sustain;
                level_ = sustain_;
            }
            break;
        case Stage::Sustain:
            out = sustain_;
            break;
        case Stage::Release:
            out = from_ * Shape(curve_);
            curve_ *= step_;
            if (++inStage_ >= release_) stage_ = Stage::Done;
            break;
        case Stage::Done:
            break;
    }
    level_ = out;
    ++n_;
    return float(out);
}

}  // namespace mh::soundbake
