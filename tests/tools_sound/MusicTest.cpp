// Music rendering: loops that join without a seam, stereo placement, timing and repeatability.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SoundFixtures.h"
#include "tools/soundbake/Analysis.h"
#include "tools/soundbake/Music.h"
#include "tools/soundbake/SoundError.h"
#include "tools/soundbake/Wav.h"

namespace mh::soundbake::test {
namespace {

// Two bars whose chord rings on past the end of the loop, through an echo and a long room.
std::string RingingLoop(int bars) {
    return "tempo 120\nbars " + std::to_string(bars) +
           "\nreverb 0.8 0.3\n"
           "[instrument pad]\nwave saw\nfilter lowpass 2000\nenv 0.2 0.3 0.7 1.5\n"
           "[instrument tick]\nwave sine\nfreq 1200\nenv 0.002 0.03 0 0.02\n"
           "[track pad]\ninstrument pad\nreverb 0.8\necho 3/4 0.5 0.4\nr:h C3+G3+E4:h. r:q C3+A3:h |\n"
           "[track tick]\ninstrument tick\npan 0.5\nreverb 0.3\n( x:q ) x8\n";
}

double Largest(const std::vector<float>& s) {
    double peak = 0;
    for (float x : s)
        peak = std::max(peak, double(std::abs(x)));
    return peak;
}

TEST(Music, TheLoopPlaysOnAsIfTheMusicNeverStopped) {
    // Rendered as a four-bar loop, the two-bar part plays twice, and both times it must be exactly the
    // two-bar loop: the tail that rings past the end is already in the start of the loop.
    std::vector<float> two = MixMusic(ParseScore(RingingLoop(2), "two.score"), kRate);
    std::vector<float> four = MixMusic(ParseScore(RingingLoop(4), "four.score"), kRate);
    ASSERT_EQ(four.size(), 2 * two.size());
    double tolerance = 1e-4 * Largest(two), worstFirst = 0, worstSecond = 0;
    for (size_t i = 0; i < two.size(); ++i) {
        worstFirst = std::max(worstFirst, double(std::abs(four[i] - two[i])));
        worstSecond = std::max(worstSecond, double(std::abs(four[two.size() + i] - two[i])));
    }
    EXPECT_LT(worstFirst, tolerance);
    EXPECT_LT(worstSecond, tolerance);
    // The start is not silent: the chord of the bar before is still sounding there.
    EXPECT_GT(Largest(std::vector<float>(two.begin(), two.begin() + 2000)), 0.05 * Largest(two));
}

TEST(Music, TheSeamMeasuresSmoothAndACutDoesNot) {
    PcmSound loop{2, kRate, ToPcm16(RenderMusic(ParseScore(RingingLoop(2), "two.score"), kRate))};
    LoopSeam seam = MeasureLoopSeam(loop);
    EXPECT_LT(seam.jumpRatio, 1.5);
    EXPECT_LT(seam.bendRatio, 1.5);
    // The same sound cut at a moment where the chord is sounding, as a loop without its tail would be.
    PcmSound cut = loop;
    cut.samples.resize(size_t(1.2 * kRate) * 2);
    EXPECT_GT(MeasureLoopSeam(cut).jumpRatio, 5);
}

TEST(Music, LengthFollowsTempoAndBars) {
    Score score = ParseScore(
        "tempo 90\nmeter 3\nbars 5\n[instrument t]\nwave sine\nenv 0 0.1 0 0.1\n[track a]\ninstrument "
        "t\nC4:q r:h\n",
        "waltz.score");
    EXPECT_EQ(LoopFrames(score, kRate), size_t(std::llround(15 * 60.0 / 90 * kRate)));
    std::vector<float> s = RenderMusic(score, kRate);
    EXPECT_EQ(s.size(), 2 * LoopFrames(score, kRate));
    EXPECT_NEAR(Db(Largest(s)), -6, 0.01);
}

TEST(Music, PanPlacesATrackInTheStereoField) {
    Score score = ParseScore(
        "tempo 120\nbars 1\n[instrument t]\nwave sine\nenv 0 0.1 0.5 0.1\n"
        "[track left]\ninstrument t\npan -1\nC4:w\n[track right]\ninstrument t\npan 0.6\nvolume 0.2\nE5:w\n",
        "pan.score");
    std::vector<float> s = MixMusic(score, kRate);
    std::vector<double> left, right;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        left.push_back(s[i]);
        right.push_back(s[i + 1]);
    }
    // Only the right-hand track reaches the right, and it leans that way.
    Spectrum l = AverageSpectrum(left, kRate), r = AverageSpectrum(right, kRate);
    EXPECT_NEAR(l.DominantHz(), 261.6, 3);
    EXPECT_NEAR(r.DominantHz(), 659.3, 3);
    EXPECT_LT(r.Share(200, 320), 1e-6);
}

TEST(Music, SameScoreSameBytes) {
    std::string text = RingingLoop(2) +
                       "[instrument hiss]\nwave noise\nenv 0 0.05 0 0.05\n"
                       "[track hiss]\ninstrument hiss\n( x:e ) x16\n";
    Score score = ParseScore(text, "a.score");
    EXPECT_EQ(RenderMusic(score, kRate), RenderMusic(ParseScore(text, "a.score"), kRate));
}

TEST(Music, SilenceIsAnError) {
    Score score =
        ParseScore("tempo 120\nbars 1\n[instrument t]\nwave sine\ngain 0\n[track a]\ninstrument t\nC4:w\n",
                   "quiet.score");
    try {
        RenderMusic(score, kRate);
        FAIL() << "no error";
    } catch (const SoundError& e) {
        EXPECT_STREQ(e.what(), "quiet.score: the music renders as silence");
    }
}

}  // namespace
}  // namespace mh::soundbake::test
