/*
 * Measures 16-bit sound as numbers: levels in decibels, zero crossings, the shape of its spectrum
 * and how smoothly a loop joins its own start. Interleaved samples first become doubles with full
 * scale at 1, and the level and spectrum functions work on those. AverageSpectrum runs windowed
 * frames through Fft and averages their power, and the Spectrum methods then read that power by
 * bin. MeasureLoopSeam goes back to the sound itself and takes each channel apart.
 */
#include "tools/soundbake/Analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace mh::soundbake {

namespace {

// Samples on each side of a loop's seam that its smoothness is judged against: about 0.1 s.
constexpr size_t kSeamWindow = 4096;
// The seam is held to the largest steps around it, less the few largest of all: a saw's edge or a drum's
// start may land right on the seam and is as steep there as anywhere else.
constexpr double kSeamPercentile = 0.99;
// One step of 16-bit sound, so that a silent seam does not divide by zero.
constexpr double kQuantum = 1.0 / 32768;

// Takes its own copy because nth_element reorders it. The rank is cut down to a whole index and
// capped at the last value: 0.99 of 8188 values gives index 8106, leaving 81 at or above the
// result.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    size_t k = std::min(values.size() - 1, size_t(share * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(k), values.end());
    return values[k];
}

// Zero has no logarithm, so silence reads as -200; a level of 0.5 gives about -6.
double ToDb(double level) {
    return level > 0 ? 20.0 * std::log10(level) : -200.0;
}

// Transforms in place and unscaled. The size must be a power of two, since both the reordering and
// the doubling of len rely on it.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        // j counts in step with i but with its bits reversed, carrying downwards from the top bit:
        // for n = 8 it runs 0, 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair from
        // being swapped back.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = -2.0 * std::numbers::pi / double(len);
        std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

}  // namespace

std::vector<double> MonoOf(const PcmSound& sound) {
    std::vector<double> mono(sound.frames(), 0.0);
    for (size_t f = 0; f < mono.size(); ++f) {
        double sum = 0;
        for (int c = 0; c < sound.channels; ++c)
            sum += sound.samples[f * size_t(sound.channels) + size_t(c)];
        // Averaging rather than summing keeps the mix within full scale, though channels of
        // opposite phase cancel out.
        mono[f] = sum / (32768.0 * sound.channels);
    }
    return mono;
}

std::vector<double> ChannelOf(const PcmSound& sound, int channel) {
    std::vector<double> out(sound.frames());
    for (size_t f = 0; f < out.size(); ++f)
        out[f] = sound.samples[f * size_t(sound.channels) + size_t(channel)] / 32768.0;
    return out;
}

double PeakDb(const std::vector<double>& samples) {
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    return ToDb(peak);
}

double RmsDb(const std::vector<double>& samples) {
    if (samples.empty()) return ToDb(0);
    double sum = 0;
    for (double s : samples)
        sum += s * s;
    return ToDb(std::sqrt(sum / double(samples.size())));
}

// Zero counts as positive, so touching it from above is no crossing. A steady 440 Hz sine gives
// about 880.
double ZeroCrossingsPerSecond(const std::vector<double>& samples, int sampleRate) {
    if (samples.size() < 2) return 0;
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return double(crossings) * sampleRate / double(samples.size() - 1);
}

// frameSize must be a power of two for Fft, and at least 2 so that hop is not zero. Frames overlap
// by half and a tail too short for another is left out: 10000 samples at 4096 give three frames,
// ending at sample 8192.
Spectrum AverageSpectrum(const std::vector<double>& samples, int sampleRate, size_t frameSize) {
    Spectrum spectrum;
    spectrum.binHz = double(sampleRate) / double(frameSize);
    // Real input mirrors its spectrum, so the lower half of the bins is enough.
    spectrum.power.assign(frameSize / 2, 0.0);
    std::vector<double> window(frameSize);
    for (size_t i = 0; i < frameSize; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(frameSize));
    std::vector<std::complex<double>> frame(frameSize);
    size_t hop = frameSize / 2, frames = 0;
    // A sound shorter than one frame is measured as one zero-padded frame.
    for (size_t start = 0; start == 0 || start + frameSize <= samples.size(); start += hop) {
        for (size_t i = 0; i < frameSize; ++i)
            frame[i] = start + i < samples.size() ? samples[start + i] * window[i] : 0.0;
        Fft(frame);
        for (size_t k = 0; k < spectrum.power.size(); ++k)
            spectrum.power[k] += std::norm(frame[k]);
        ++frames;
    }
    for (double& p : spectrum.power)
        p /= double(frames);
    return spectrum;
}

namespace {

// Gives a half-open range of bins that leaves out bin 0, the constant offset. With 10 Hz bins, 95
// to 200 Hz gives bins 10 to 20, while 101 to 109 Hz holds no bin and comes back empty. The power
// must not be empty, or clamp's bounds would cross.
std::pair<size_t, size_t> Bins(const Spectrum& s, double loHz, double hiHz) {
    size_t lo = std::clamp<size_t>(size_t(std::ceil(loHz / s.binHz)), 1, s.power.size());
    size_t hi = std::clamp<size_t>(size_t(hiHz / s.binHz) + 1, lo, s.power.size());
    return {lo, hi};
}

}  // namespace

double Spectrum::DominantHz() const {
    if (power.size() < 3) return 0;
    size_t best = 1;
    for (size_t k = 1; k + 1 < power.size(); ++k)
        if (power[k] > power[best]) best = k;
    // The peak between bins, from the parabola through the strongest bin and its neighbours (in decibels).
    double a = std::log(power[best - 1] + 1e-30), b = std::log(power[best] + 1e-30),
           c = std::log(power[best + 1] + 1e-30);
    double denom = a - 2 * b + c;
    // Logs of 0, 2 and 1 give an offset of 1/6 bin towards the stronger neighbour. Three equal
    // values make denom zero and keep the bin's centre.
    double offset = denom != 0 ? 0.5 * (a - c) / denom : 0;
    return (double(best) + std::clamp(offset, -0.5, 0.5)) * binHz;
}

double Spectrum::CentroidHz() const {
    double weighted = 0, total = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        weighted += power[k] * double(k) * binHz;
        total += power[k];
    }
    return total > 0 ? weighted / total : 0;
}

// Geometric mean over arithmetic mean: equal bins give 1, powers of 1 and 4 give 2 / 2.5 = 0.8,
// and a lone peak comes near 0. The tiny addend keeps an empty bin's logarithm finite.
double Spectrum::Flatness(double loHz, double hiHz) const {
    auto [lo, hi] = Bins(*this, loHz, hiHz);
    double logSum = 0, sum = 0;
    for (size_t k = lo; k < hi; ++k) {
        logSum += std::log(power[k] + 1e-30);
        sum += power[k];
    }
    double n = double(hi - lo);
    return sum > 0 && n > 0 ? std::exp(logSum / n) / (sum / n) : 0;
}

double Spectrum::Share(double loHz, double hiHz) const {
    auto [lo, hi] = Bins(*this, loHz, hiHz);
    double part = 0, total = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        if (k >= lo && k < hi) part += power[k];
    }
    return total > 0 ? part / total : 0;
}

// An even band gives 1, and a single peak among 20 otherwise empty bins gives 20. An empty or
// silent band gives 0 before the division is reached.
double Spectrum::PeakToMean(double loHz, double hiHz) const {
    auto [lo, hi] = Bins(*this, loHz, hiHz);
    double best = 0, sum = 0;
    for (size_t k = lo; k < hi; ++k) {
        best = std::max(best, power[k]);
        sum += power[k];
    }
    return sum > 0 ? best / (sum / double(hi - lo)) : 0;
}

// Each ratio keeps its highest value over the channels, so the two may come from different ones.
// Channels under 16 samples are skipped, which keeps w at 4 or more and the indices around the
// seam valid.
LoopSeam MeasureLoopSeam(const PcmSound& sound) {
    LoopSeam worst;
    for (int c = 0; c < sound.channels; ++c) {
        std::vector<double> x = ChannelOf(sound, c);
        const size_t n = x.size();
        if (n < 16) continue;
        // The loop played twice over, around its seam: the end's last samples, then the start's first.
        const size_t w = std::min<size_t>(kSeamWindow, n / 4);
        std::vector<double> around(x.end() - long(w), x.end());
        around.insert(around.end(), x.begin(), x.begin() + long(w));
        std::vector<double> steps, bends;
        for (size_t i = 2; i < around.size(); ++i) {
            if (i == w || i == w + 1) continue;  // the seam itself
            steps.push_back(std::abs(around[i] - around[i - 1]));
            bends.push_back(std::abs(around[i] - 2 * around[i - 1] + around[i - 2]));
        }
        double jump = std::abs(around[w] - around[w - 1]);
        // Two bends span the seam, one centred on each side of it. They catch a sudden change of
        // slope even where the jump is small.
        double bend = std::max(std::abs(around[w] - 2 * around[w - 1] + around[w - 2]),
                               std::abs(around[w + 1] - 2 * around[w] + around[w - 1]));
        worst.jumpRatio = std::max(worst.jumpRatio, jump / (Percentile(steps, kSeamPercentile) + kQuantum));
        worst.bendRatio = std::max(worst.bendRatio, bend / (Percentile(bends, kSeamPercentile) + kQuantum));
    }
    return worst;
}

}  // namespace mh::soundbake
