#pragma once
// Measuring baked sounds, since nobody on the build machine listens to them: levels, length, brightness,
// noisiness, pitch and the loop seam. The measure command prints these, and the tests hold sounds to them.

#include <vector>

#include "tools/soundbake/Wav.h"

namespace mh::soundbake {

// The channels averaged, as -1 to 1.
std::vector<double> MonoOf(const PcmSound& sound);
// One channel, as -1 to 1.
std::vector<double> ChannelOf(const PcmSound& sound, int channel);

double PeakDb(const std::vector<double>& samples);
double RmsDb(const std::vector<double>& samples);
double ZeroCrossingsPerSecond(const std::vector<double>& samples, int sampleRate);

// Power per frequency bin, averaged over Hann-windowed frames of frameSize (a power of two) samples.
struct Spectrum {
    double binHz = 0;
    std::vector<double> power;

    double DominantHz() const;
    double CentroidHz() const;
    // Geometric over arithmetic mean of the power from loHz to hiHz: near 1 for noise, near 0 for a tone.
    double Flatness(double loHz, double hiHz) const;
    // The share of all power that lies from loHz to hiHz.
    double Share(double loHz, double hiHz) const;
    // The strongest bin's power over the average from loHz to hiHz: high for a clear pitch.
    double PeakToMean(double loHz, double hiHz) const;
};
Spectrum AverageSpectrum(const std::vector<double>& samples, int sampleRate, size_t frameSize = 4096);

// How well a loop's end runs into its start, worst channel: the jump from the last sample to the first,
// and the change of slope across it, each against the largest of the same (less the top hundredth) in the
// tenth of a second on either side of the seam. A clean seam scores about 1 or below, even on a drum hit
// or a saw's edge; a cut-off tail scores far above.
struct LoopSeam {
    double jumpRatio = 0;
    double bendRatio = 0;
};
LoopSeam MeasureLoopSeam(const PcmSound& sound);

}  // namespace mh::soundbake
