#pragma once
// Helpers shared by the sound baker tests: rendering one voice, and measuring plain sample vectors.

#include <cmath>
#include <vector>

#include "tools/soundbake/Voice.h"

namespace mh::soundbake::test {

inline constexpr int kRate = 44100;

// A voice held at full level for gateSeconds, with no attack or decay to speak of.
inline VoiceParams Steady(Wave wave, double hz) {
    VoiceParams v;
    v.wave = wave;
    v.frequency = hz;
    v.envelope = {0, 0, 1, 0.001};
    return v;
}

inline std::vector<float> Render(const VoiceParams& v, double gateSeconds = 1.0, uint64_t seed = 1) {
    NoteOn note;
    note.gateSeconds = gateSeconds;
    note.seed = seed;
    return RenderVoice(v, note, kRate);
}

inline std::vector<double> Slice(const std::vector<float>& s, double fromSeconds, double toSeconds) {
    size_t from = size_t(fromSeconds * kRate), to = std::min(s.size(), size_t(toSeconds * kRate));
    return std::vector<double>(s.begin() + long(from), s.begin() + long(to));
}

inline double Rms(const std::vector<double>& s) {
    double sum = 0;
    for (double x : s)
        sum += x * x;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

inline double Db(double ratio) {
    return 20 * std::log10(ratio);
}

}  // namespace mh::soundbake::test
