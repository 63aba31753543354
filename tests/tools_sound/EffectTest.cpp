// Sound effect sources: what the settings do to the rendered sound, and the errors a sound author sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SoundFixtures.h"
#include "tools/soundbake/Effect.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake::test {
namespace {

// Turns short effect sources into samples at kRate and checks the result by its peak level in
// chosen time windows, or by the exact text of the error thrown. Bake parses and renders, while
// ErrorOf only parses, so a fault that shows up in the rendering needs its own try block. Sources
// are built by joining strings, and the side matters: lines put before kClick or kBlip come before
// the first voice and set the whole effect, while lines added after them belong to that voice.
constexpr const char* kClick =
    "[voice click]\n"
    "wave noise\n"
    "env 0 0.005 0 0.001\n";
// The same length of a sine instead, for comparing levels: its peak does not depend on the noise.
constexpr const char* kBlip =
    "[voice blip]\n"
    "wave sine\n"
    "freq 1000\n"
    "env 0 0.005 0 0.001\n";

std::vector<float> Bake(const std::string& text) {
    return RenderEffect(ParseEffect(text, "fx.sfx"), kRate);
}

// Takes sample indices, with 'to' left out of the window and clamped to the end of the sound. A
// window with no samples gives 0, so a check for quiet also passes past the end; the tests pair
// such checks with ones that need sound.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// Success returns a marker instead of an empty string, so a source that wrongly parses shows up
// plainly in the comparison. Exceptions other than SoundError pass through and fail the test.
std::string ErrorOf(const std::string& text) {
    try {
        ParseEffect(text, "fx.sfx");
    } catch (const SoundError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Effect, ScaledToItsPeak) {
    // With no 'peak' line the level is -3 dB, about 0.708 of full scale.
    EXPECT_NEAR(Db(Peak(Bake(kClick))), -3, 0.01);
    EXPECT_NEAR(Db(Peak(Bake(std::string("peak -12\n") + kClick))), -12, 0.01);
}

TEST(Effect, EndsWhenItsSoundDoesUnlessGivenALength) {
    // A click of about 6 ms: its sound, and a little room after it.
    std::vector<float> click = Bake(kClick);
    // At 44100 samples a second the bounds are 220 and 1323 samples.
    EXPECT_GT(click.size(), size_t(0.005 * kRate));
    EXPECT_LT(click.size(), size_t(0.03 * kRate));
    EXPECT_EQ(Bake(std::string("length 0.5\n") + kClick).size(), size_t(0.5 * kRate));
    // A set length that cuts a sound short fades its last moment instead of stopping dead.
    std::vector<float> cut = Bake("length 0.1\n[voice hum]\nwave sine\nfreq 300\nenv 0 0 1 0\ngate 1\n");
    ASSERT_EQ(cut.size(), size_t(0.1 * kRate));
    EXPECT_LT(std::abs(cut.back()), 0.01f);
}

TEST(Effect, VoicesStartAndRepeatWhereTheySay) {
    // Three plays at 0.1, 0.15 and 0.2 seconds, each half as loud as the one before.
    std::vector<float> s = Bake(std::string(kBlip) + "start 0.1\nrepeat 3 0.05 0 0.5\n");
    auto at = [](double seconds) { return size_t(seconds * kRate); };
    EXPECT_EQ(Peak(s, 0, at(0.099)), 0.f);
    float first = Peak(s, at(0.1), at(0.12)), second = Peak(s, at(0.15), at(0.17)),
          third = Peak(s, at(0.2), at(0.22));
    EXPECT_GT(first, 0.5f);
    // Ratios are compared because the whole effect is scaled to its peak. The third play is halved
    // twice, hence 0.25.
    EXPECT_NEAR(second / first, 0.5, 0.15);
    EXPECT_NEAR(third / first, 0.25, 0.1);
    EXPECT_LT(Peak(s, at(0.125), at(0.149)), 0.02f * first);
}

TEST(Effect, EchoRepeatsTheSoundSofter) {
    std::vector<float> s = Bake(std::string("echo 0.1 0.5 0.5\n") + kBlip);
    auto at = [](double seconds) { return size_t(seconds * kRate); };
    float dry = Peak(s, 0, at(0.02)), first = Peak(s, at(0.1), at(0.12)), second = Peak(s, at(0.2), at(0.22));
    EXPECT_NEAR(first / dry, 0.5, 0.05);
    EXPECT_LT(second, first * 0.7f);
    // A second echo shows that the feedback goes round again, since an empty or silent window
    // would give 0.
    EXPECT_GT(second, 0.f);
    EXPECT_LT(Peak(s, at(0.03), at(0.099)), 0.02f * dry);
}

TEST(Effect, RoomLeavesATailThatDiesAway) {
    std::vector<float> s = Bake(std::string("room 0.5 0.5 0.5\n") + kClick);
    auto at = [](double seconds) { return size_t(seconds * kRate); };
    // The click alone ends within 0.03 seconds, so this length can only come from the room.
    EXPECT_GT(s.size(), at(0.3));
    EXPECT_GT(Peak(s, at(0.05), at(0.1)), 0.01f);
    EXPECT_GT(Peak(s, at(0.05), at(0.1)), 4 * Peak(s, s.size() - at(0.05)));
}

TEST(Effect, SameSourceSameSamplesAndTheSeedVariesTheNoise) {
    std::string text = std::string(kClick) + "repeat 4 0.02\nscatter 0.01 3\n";
    // Compared without a tolerance: nothing random may enter except through the seed.
    EXPECT_EQ(Bake(text), Bake(text));
    EXPECT_NE(Bake(text), Bake("seed 2\n" + text));
}

TEST(Effect, ErrorsNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"[voice a]\nwave noise\natack 0.1\n", "fx.sfx:3: unknown parameter 'atack'"},
        {"volume 3\n",
         "fx.sfx:1: unknown parameter 'volume' (before the first [voice NAME]: peak echo room length seed)"},
        {"peak 3\n", "fx.sfx:1: 'peak' must be from -40 to 0, not 3"},
        {"echo 0.1 0.5\n", "fx.sfx:1: 'echo' takes SECONDS FEEDBACK MIX"},
        {"[voice a]\nwave sine\n", "fx.sfx:1: voice 'a' needs a pitch: add 'freq'"},
        {"[voice a]\nwave sine\nfreq H4\n", "fx.sfx:3: bad note name 'H4'"},
        {"[voice a]\nwave sine\nfreq 0.5\n", "fx.sfx:3: 'freq' frequency must be from 1 to 20000, not 0.5"},
        {"[voice a]\nwave noise\nenv 0 0.1 1.5 0\n", "fx.sfx:3: 'env' sustain must be from 0 to 1, not 1.5"},
        {"[voice a]\nwave noise\nfilter notch 300\n",
         "fx.sfx:3: unknown filter 'notch' (lowpass highpass bandpass lowpass1 highpass1)"},
        {"[voice a]\nwave noise\nfilter lowpass 300 200\n",
         "fx.sfx:3: 'filter' sweep needs both TO and SECONDS"},
        {"[voice a]\nwave noise\ncrush 2.5\n", "fx.sfx:3: '2.5' is not a whole number"},
        {"[voice a]\nwave noise\nlegato 0.5\n",
         "fx.sfx:3: 'legato' belongs to music instruments, not to sound effect voices"},
        {"[voice a]\nwave noise\n[voice a]\n", "fx.sfx:3: a second voice named 'a'"},
        {"[sound a]\n", "fx.sfx:1: unknown section [sound]: a sound effect has [voice NAME]"},
        {"peak -3\n", "fx.sfx: no voices: add a [voice NAME] section"},
    };
    // A fault in a whole voice is reported at its header line, and one in the whole file carries
    // no line number.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

TEST(Effect, SilenceIsAnError) {
    try {
        // A gain of 0 parses without complaint; the silence is only found on rendering, so ErrorOf
        // would miss it.
        Bake("[voice a]\nwave noise\ngain 0\n");
        FAIL() << "no error";
    } catch (const SoundError& e) {
        EXPECT_STREQ(e.what(), "fx.sfx: the sound renders as silence");
    }
}

}  // namespace
}  // namespace mh::soundbake::test
