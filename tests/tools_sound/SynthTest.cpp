// The synthesiser's building blocks: oscillators, envelopes, filters and the per-voice colouring.

#include <gtest/gtest.h>

#include <algorithm>

#include "SoundFixtures.h"
#include "tools/soundbake/Analysis.h"
#include "tools/soundbake/Envelope.h"

namespace mh::soundbake::test {
namespace {

TEST(Oscillator, PeriodicWavesCrossZeroTwicePerCycle) {
    struct Case {
        Wave wave;
        double hz;
    } cases[] = {{Wave::Sine, 440}, {Wave::Square, 220}, {Wave::Saw, 330}, {Wave::Triangle, 1000}};
    for (const Case& c : cases) {
        std::vector<double> s = Slice(Render(Steady(c.wave, c.hz)), 0, 1);
        EXPECT_NEAR(ZeroCrossingsPerSecond(s, kRate) / 2, c.hz, 2) << int(c.wave);
    }
}

TEST(Oscillator, PulseWidthSetsTheShareOfTheCycleSpentHigh) {
    for (double width : {0.1, 0.25, 0.5, 0.75}) {
        VoiceParams v = Steady(Wave::Square, 100);
        v.pulseWidth = width;
        std::vector<float> s = Render(v);
        double high =
            double(std::count_if(s.begin(), s.end(), [](float x) { return x > 0; })) / double(s.size());
        EXPECT_NEAR(high, width, 0.01) << width;
        // The offset of a narrow pulse is taken away, so it mixes around zero.
        double mean = 0;
        for (float x : s)
            mean += x;
        EXPECT_NEAR(mean / double(s.size()), 0, 0.02) << width;
    }
}

TEST(Oscillator, FilteredNoisesAreDarkerThanWhite) {
    auto crossings = [](Wave w) { return ZeroCrossingsPerSecond(Slice(Render(Steady(w, 0)), 0, 1), kRate); };
    double white = crossings(Wave::Noise), pink = crossings(Wave::Pink), brown = crossings(Wave::Brown);
    EXPECT_NEAR(white, kRate / 2, 1000);
    EXPECT_LT(pink, white * 0.7);
    EXPECT_LT(brown, pink * 0.5);
}

TEST(Oscillator, NoiseFollowsItsSeed) {
    VoiceParams v = Steady(Wave::Noise, 0);
    EXPECT_EQ(Render(v, 0.1, 7), Render(v, 0.1, 7));
    EXPECT_NE(Render(v, 0.1, 7), Render(v, 0.1, 8));
}

TEST(Envelope, LevelsAtKnownTimes) {
    // At 1000 samples a second: 10 of attack, 20 of decay to 0.5, the gate closes at 50, 40 of release.
    Envelope env({0.01, 0.02, 0.5, 0.04}, 0.05, 1000);
    std::vector<float> level;
    while (!env.Finished())
        level.push_back(env.Next());
    ASSERT_EQ(level.size(), 90u);
    EXPECT_EQ(env.Length(), 90u);
    struct At {
        size_t sample;
        double low, high;
    } checks[] = {
        {0, 0, 0},         // silence at the start: no click
        {5, 0.5, 0.5},     // half way up the straight attack
        {10, 1, 1},        // full at the end of the attack
        {20, 0.5, 0.55},   // half way through the decay it has already fallen most of the way
        {30, 0.5, 0.5},    // sustain
        {49, 0.5, 0.5},    // still sustaining just before the gate closes
        {50, 0.5, 0.5},    // the release starts from the sustain level
        {70, 0.01, 0.05},  // and has fallen most of the way half way through
        {89, 0, 0.001},    // and reaches silence at its end
    };
    for (const At& at : checks) {
        EXPECT_GE(level[at.sample], at.low - 1e-6) << at.sample;
        EXPECT_LE(level[at.sample], at.high + 1e-6) << at.sample;
    }
    EXPECT_EQ(env.Next(), 0.f);
}

TEST(Envelope, GateClosingDuringTheAttackReleasesFromWhereItGot) {
    Envelope env({0.01, 0.02, 1, 0.01}, 0.004, 1000);
    std::vector<float> level;
    while (!env.Finished())
        level.push_back(env.Next());
    EXPECT_EQ(level.size(), 14u);
    EXPECT_LE(*std::max_element(level.begin(), level.end()), 0.4f);
    for (size_t i = 5; i < level.size(); ++i)
        EXPECT_LE(level[i], level[i - 1]) << i;
}

TEST(Envelope, ShortestReleaseAvoidsAClick) {
    Envelope env({0, 0, 1, 0}, 0.01, 44100);
    EXPECT_EQ(env.Length(), 441u + 44u);
}

TEST(Envelope, AHitWithNoGateDecaysOverItsRelease) {
    Envelope env({0, 0, 0, 0.01}, 0, 1000);
    EXPECT_EQ(env.Next(), 1.f);
    EXPECT_LT(env.Next(), 1.f);
}

TEST(Filter, PassesAndStopsTheRightBands) {
    struct Case {
        FilterKind kind;
        double cutoff, tone;
        double lowDb, highDb;  // the tone's level through the filter against without it
    } cases[] = {
        {FilterKind::LowPass, 1000, 200, -1, 0.5},    {FilterKind::LowPass, 1000, 6000, -80, -25},
        {FilterKind::HighPass, 1000, 6000, -1, 0.5},  {FilterKind::HighPass, 1000, 150, -80, -25},
        {FilterKind::BandPass, 1000, 1000, -1, 0.5},  {FilterKind::BandPass, 1000, 100, -80, -15},
        {FilterKind::BandPass, 1000, 9000, -80, -15}, {FilterKind::LowPass1, 500, 8000, -80, -20},
        {FilterKind::HighPass1, 2000, 100, -80, -20},
    };
    for (const Case& c : cases) {
        VoiceParams dry = Steady(Wave::Sine, c.tone), wet = dry;
        wet.filter = c.kind;
        wet.cutoffFrom = wet.cutoffTo = c.cutoff;
        double db = Db(Rms(Slice(Render(wet), 0.2, 1)) / Rms(Slice(Render(dry), 0.2, 1)));
        EXPECT_GE(db, c.lowDb) << int(c.kind) << " " << c.tone;
        EXPECT_LE(db, c.highDb) << int(c.kind) << " " << c.tone;
    }
}

TEST(Filter, CutoffSweepsOverItsTime) {
    // A bright saw through a low pass that closes from 8 kHz to 300 Hz: dull at the end, bright at the start.
    VoiceParams v = Steady(Wave::Saw, 110);
    v.filter = FilterKind::LowPass;
    v.cutoffFrom = 8000;
    v.cutoffTo = 300;
    v.cutoffTime = 0.5;
    std::vector<float> s = Render(v);
    double early = AverageSpectrum(Slice(s, 0, 0.1), kRate, 2048).Share(1000, 20000);
    double late = AverageSpectrum(Slice(s, 0.6, 1), kRate, 2048).Share(1000, 20000);
    EXPECT_GT(early, 0.02);
    EXPECT_GT(early, 100 * late);
}

TEST(Voice, SlideEndsOnItsTargetPitch) {
    VoiceParams v = Steady(Wave::Sine, 1000);
    v.slideFrom = 2;
    v.slideTo = 0.5;
    v.slideTime = 0.2;
    std::vector<float> s = Render(v);
    EXPECT_NEAR(ZeroCrossingsPerSecond(Slice(s, 0.3, 1), kRate) / 2, 500, 3);
    EXPECT_GT(ZeroCrossingsPerSecond(Slice(s, 0, 0.05), kRate) / 2, 1300);
}

TEST(Voice, TransposeAndDetuneMoveThePitch) {
    VoiceParams v = Steady(Wave::Sine, 440);
    v.transpose = 12;
    v.detuneCents = -100;  // an octave up, a semitone down: eleven semitones
    EXPECT_NEAR(ZeroCrossingsPerSecond(Slice(Render(v), 0, 1), kRate) / 2, 440 * std::exp2(11.0 / 12), 2);
}

TEST(Voice, CrushKeepsOnlyItsSteps) {
    VoiceParams v = Steady(Wave::Sine, 300);
    v.crushBits = 2;
    // Two bits: -1, -0.5, 0, 0.5, 1 (and the release, which comes after the crush, only scales them).
    for (float x : Slice(Render(v, 0.2), 0, 0.2))
        EXPECT_EQ(std::fmod(std::abs(x) * 2, 1.0), 0.0) << x;
}

TEST(Voice, DriveSquashesTowardsASquare) {
    VoiceParams clean = Steady(Wave::Sine, 200), driven = clean;
    driven.drive = 10;
    // The same peak, but far more of the wave near it.
    auto nearPeak = [](const std::vector<float>& s) {
        return double(std::count_if(s.begin(), s.end(), [](float x) { return std::abs(x) > 0.9f; })) /
               double(s.size());
    };
    std::vector<float> c = Render(clean, 0.5), d = Render(driven, 0.5);
    EXPECT_NEAR(*std::max_element(d.begin(), d.end()), 1.0, 0.01);
    EXPECT_GT(nearPeak(d), 2 * nearPeak(c));
}

TEST(Voice, TremoloDipsTheLevelAtItsRate) {
    VoiceParams v = Steady(Wave::Sine, 2000);
    v.tremoloRate = 10;
    v.tremoloDepth = 1;
    std::vector<float> s = Render(v);
    // Full at the start of each tremolo cycle, silent half way through it.
    EXPECT_GT(Rms(Slice(s, 0.0, 0.005)), 0.6);
    EXPECT_LT(Rms(Slice(s, 0.0475, 0.0525)), 0.05);
    EXPECT_GT(Rms(Slice(s, 0.1, 0.105)), 0.6);
}

}  // namespace
}  // namespace mh::soundbake::test
