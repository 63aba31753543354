/*
 * Applies delay effects in place, using a circular buffer as long as the delay: each step reads
 * the oldest entry, then overwrites it with the input plus smoothed feedback. The mono and stereo
 * versions share the delay rounding and the feedback clamp, and TailSeconds tells callers how much
 * room to append before applying either.
 */
#include "tools/soundbake/Echo.h"

#include <algorithm>
#include <cmath>

namespace mh::soundbake {

namespace {

constexpr float kRepeatDarkening = 0.35f;  // one-pole smoothing in the feedback path

size_t DelaySamples(const EchoParams& echo, int sampleRate) {
    return std::max<size_t>(1, size_t(std::llround(echo.delaySeconds * sampleRate)));
}

}  // namespace

double EchoParams::TailSeconds() const {
    if (!enabled()) return 0;
    double fb = std::clamp(feedback, 0.0, 0.95);
    // Solves fb^n = 1e-4 for n: feedback 0.5 gives about 13.3 repeats, so a 0.1 s delay needs
    // about 1.43 s. Tiny feedback counts as one repeat, which also avoids log(0).
    double repeats = fb > 0.01 ? std::log(1e-4) / std::log(fb) : 1.0;
    return delaySeconds * (repeats + 1.0);
}

void ApplyEcho(std::vector<float>& mono, const EchoParams& echo, int sampleRate) {
    if (!echo.enabled()) return;
    size_t delay = DelaySamples(echo, sampleRate);
    std::vector<float> line(delay, 0.f);
    float fb = float(std::clamp(echo.feedback, 0.0, 0.95)), mix = float(echo.mix), smooth = 0;
    size_t at = 0;
    for (float& s : mono) {
        float back = line[at];
        smooth += (1.f - kRepeatDarkening) * (back - smooth);
        // Smoothing affects only what is fed back, so the first repeat returns undarkened.
        line[at] = s + fb * smooth;
        s += mix * back;
        if (++at == delay) at = 0;
    }
}

void ApplyPingPongEcho(std::vector<float>& stereo, const EchoParams& echo, int sampleRate) {
    if (!echo.enabled()) return;
    size_t delay = DelaySamples(echo, sampleRate);
    std::vector<float> left(delay, 0.f), right(delay, 0.f);
    float fb = float(std::clamp(echo.feedback, 0.0, 0.95)), mix = float(echo.mix);
    float smoothL = 0, smoothR = 0;
    size_t at = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        float backL = left[at], backR = right[at];
        smoothL += (1.f - kRepeatDarkening) * (backL - smoothL);
        smoothR += (1.f - kRepeatDarkening) * (backR - smoothR);
        // The dry sound enters on the left only; the right line hears the left's repeats.
        left[at] = 0.5f * (stereo[i] + stereo[i + 1]) + fb * smoothR;
        right[at] = fb * smoothL;
        stereo[i] += mix * backL;
        stereo[i + 1] += mix * backR;
        if (++at == delay) at = 0;
    }
}

}  // namespace mh::soundbake
