/*
 * Sums a stereo signal to mono, sends it through two Side chains and returns only their output. In
 * a Side four combs run in parallel and their sum passes two all-passes in series. Each filter
 * keeps its own ring buffer and position between calls, so samples must arrive in time order, and
 * each RenderReverb call starts from a silent room.
 */
#include "tools/soundbake/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mh::soundbake {

namespace {

// Lengths at 44.1 kHz, about 29 to 39 ms: mutually prime so that their echoes do not line up into a buzz.
constexpr size_t kCombLengths[4] = {1291, 1409, 1543, 1693};
constexpr size_t kAllPassLengths[2] = {389, 137};
constexpr size_t kRightSpread = 29;
constexpr float kAllPassGain = 0.55f;

// At 22050 Hz a length of 1291 becomes 645. The floor of 1 matters because the filters read slot 0
// before they check for the end of the ring.
size_t Scaled(size_t length, int sampleRate, size_t extra) {
    return std::max<size_t>(1, size_t(double(length + extra) * sampleRate / 44100.0));
}

class Comb {
public:
    explicit Comb(size_t length) : line_(length, 0.f) {}
    // The slot read here was written one full ring ago. The low-pass in smooth_ sits inside the
    // feedback, so highs lose more on each round; a damping of 0 lets them ring as long as the
    // lows.
    float Process(float x, float feedback, float damping) {
        float out = line_[at_];
        smooth_ = out * (1.f - damping) + smooth_ * damping;
        line_[at_] = x + smooth_ * feedback;
        if (++at_ == line_.size()) at_ = 0;
        return out;
    }

private:
    std::vector<float> line_;
    size_t at_ = 0;
    float smooth_ = 0;
};

class AllPass {
public:
    explicit AllPass(size_t length) : line_(length, 0.f) {}
    float Process(float x) {
        float delayed = line_[at_];
        float w = x + kAllPassGain * delayed;
        line_[at_] = w;
        if (++at_ == line_.size()) at_ = 0;
        // The same gain with opposite signs before and after the delay smears the sound in time
        // but leaves the level of each frequency unchanged.
        return delayed - kAllPassGain * w;
    }

private:
    std::vector<float> line_;
    size_t at_ = 0;
};

struct Side {
    std::vector<Comb> combs;
    std::vector<AllPass> allPasses;

    Side(int sampleRate, size_t spread) {
        for (size_t length : kCombLengths)
            combs.emplace_back(Scaled(length, sampleRate, spread));
        for (size_t length : kAllPassLengths)
            allPasses.emplace_back(Scaled(length, sampleRate, spread));
    }

    float Process(float x, float feedback, float damping) {
        float sum = 0;
        for (Comb& c : combs)
            sum += c.Process(x, feedback, damping);
        for (AllPass& a : allPasses)
            sum = a.Process(sum);
        return sum;
    }
};

}  // namespace

// Runs from 0.70 to 0.94, below 1 so that the combs die away.
double ReverbParams::Feedback() const {
    return 0.70 + 0.24 * std::clamp(size, 0.0, 1.0);
}

double ReverbParams::TailSeconds(int sampleRate) const {
    // Counts the rounds until the feedback has fallen to 1e-4, which is -80 dB. Size 0.5 gives a
    // feedback of 0.82 and about 46.4 rounds, or some 2.4 seconds at 44100 Hz.
    double loops = std::log(1e-4) / std::log(Feedback());
    double longest = double(kCombLengths[3] + kRightSpread + kAllPassLengths[0] + kAllPassLengths[1]);
    return (loops + 1.0) * longest / sampleRate;
}

std::vector<float> RenderReverb(const std::vector<float>& stereo, const ReverbParams& params,
                                int sampleRate) {
    Side left(sampleRate, 0), right(sampleRate, kRightSpread);
    float feedback = float(params.Feedback());
    float damping = float(std::clamp(params.damping, 0.0, 1.0) * 0.7);
    // Four combs add up; bring the wet sound back near the level of what went in.
    constexpr float kInput = 0.12f;
    std::vector<float> wet(stereo.size(), 0.f);
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        float in = kInput * (stereo[i] + stereo[i + 1]);
        wet[i] = left.Process(in, feedback, damping);
        wet[i + 1] = right.Process(in, feedback, damping);
    }
    return wet;
}

}  // namespace mh::soundbake
