#pragma once
// The loudness of a voice over time: attack, decay, sustain, release.
//
// The attack rises in a straight line; decay and release fall on an exponential-like curve that lands on
// its target exactly at the end of its time, the way a struck or plucked thing dies away: fast first, then a
// long soft tail. The release starts when the gate closes, from wherever the level is then, so a short note
// whose gate closes during the attack fades from there instead of jumping.

#include <cstddef>

namespace mh::soundbake {

struct AdsrTimes {
    double attack = 0.005;  // seconds from silence to full
    double decay = 0.1;     // seconds from full to the sustain level
    double sustain = 0.8;   // level held while the gate is open, 0 to 1
    double release = 0.1;   // seconds from the level at gate close to silence
};

class Envelope {
public:
    // A release shorter than this would click; it is lengthened to it.
    static constexpr double kShortestRelease = 0.001;

    Envelope(const AdsrTimes& times, double gateSeconds, int sampleRate);

    // The level for the next sample, 0 to 1.
    float Next();
    bool Finished() const { return stage_ == Stage::Done; }
    // Samples from the start until the release has ended.
    size_t Length() const { return gate_ + release_; }

private:
    enum class Stage { Attack, Decay, Sustain, Release, Done };
    void StartDecay();
    void StartRelease();

    Stage stage_ = Stage::Attack;
    size_t n_ = 0;        // samples since the start
    size_t inStage_ = 0;  // samples since the stage began
    size_t attack_, decay_, gate_, release_;
    double sustain_;
    double level_ = 0;
    double from_ = 1;   // level at the start of the release
    double curve_ = 1;  // falls from 1 towards its end over a decay or release
    double step_ = 1;
};

}  // namespace mh::soundbake
