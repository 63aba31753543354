// Run codes as players share them: every seed comes back from its code, typing slips are forgiven where
// they are unambiguous and caught where they are not, a code of other content is refused saying so, and
// the day's run is the same seed for everyone on that date.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "flow/RunCode.h"

namespace mh {
namespace {

// Takes run codes both ways: RunCodeText writes a seed as text, RunCode::Parse reads typed text
// back, and ParsePlayable also demands the current content version. A refusal is an empty optional
// with its reason in the error string, which the tests search. The last test covers dates and the
// seeds drawn from them.
TEST(RunCodeTest, EverySeedComesBackFromItsCode) {
    // The edges are 0 and UINT64_MAX; (1 << 40) - 1 is the largest value that fits in 40 bits, or
    // eight letters of five bits.
    for (uint64_t seed : {uint64_t(0), uint64_t(7), uint64_t(1234567), (uint64_t(1) << 40) - 1, UINT64_MAX}) {
        const std::string text = RunCodeText(seed);
        EXPECT_TRUE(text.starts_with("MURK-")) << text;
        std::string error;
        std::optional<RunCode> code = RunCode::ParsePlayable(text, error);
        ASSERT_TRUE(code) << text << ": " << error;
        EXPECT_EQ(code->seed, seed);
        EXPECT_EQ(code->contentVersion, kContentVersion);
    }
    // Only the length of the pattern matters: 18 characters, the prefix and dashes included.
    EXPECT_LE(RunCodeText(FreshShareableSeed()).size(), std::string("MURK-XXXX-XXXX-XXX").size())
        << "a fresh run's code stays short";
}

TEST(RunCodeTest, TypingSlipsThatCannotMeanAnythingElseAreForgiven) {
    const std::string text = RunCodeText(1234567);
    std::string lower, bare, spaced;
    for (char c : text) {
        // tolower is undefined for negative values, hence the cast to unsigned char first.
        lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (c != '-') bare += c;
        spaced += c == '-' ? ' ' : c;
    }
    std::string error;
    // substr(5) drops \"MURK-\", so the prefix may be left out as well.
    for (const std::string& typed : {lower, bare, spaced, text.substr(5)}) {
        std::optional<RunCode> code = RunCode::Parse(typed, error);
        ASSERT_TRUE(code) << typed << ": " << error;
        EXPECT_EQ(code->seed, 1234567u) << typed;
    }
    // The letters the alphabet leaves out read as the ones they look like.
    const std::string withZero = RunCodeText(0);  // MURK-0000-… holds zeros to mistype
    std::string withO = withZero;
    for (size_t i = 5; i < withO.size(); ++i)
        if (withO[i] == '0') withO[i] = 'O';
    std::optional<RunCode> code = RunCode::Parse(withO, error);
    ASSERT_TRUE(code) << withO << ": " << error;
    EXPECT_EQ(code->seed, 0u);
}

TEST(RunCodeTest, MistakesAreRefusedInOneLine) {
    const std::string good = RunCodeText(1234567);
    // Each letter of the body changed to every other letter: the check letter catches nearly all.
    int caught = 0, tries = 0;
    for (size_t i = 5; i < good.size(); ++i) {
        // The remaining letters, the check letter among them, are each swapped for the 31 others
        // in the alphabet of 32.
        if (good[i] == '-') continue;
        for (char c : std::string("0123456789ABCDEFGHJKMNPQRSTVWXYZ")) {
            if (c == good[i]) continue;
            std::string typed = good;
            typed[i] = c;
            std::string error;
            ++tries;
            if (!RunCode::Parse(typed, error)) ++caught;
        }
    }
    // Asks for more than 90 percent without dividing: of 310 tries, 279 caught would fail (27900
    // against 27900) and 280 would pass.
    EXPECT_GT(caught * 100, tries * 90) << caught << " of " << tries << " single slips caught";

    struct Case {
        std::string text, says;
    };
    // In order: nothing typed, the prefix alone, too few letters, too many, and a character
    // outside the alphabet.
    const Case cases[] = {
        {"", "is not a run code"},
        {"MURK", "is not a run code"},
        {"MURK-01", "is not a run code"},
        {"MURK-0123-4567-89AB-CDEF-GH", "is not a run code"},
        {"MURK-01!7", "has a letter no run code uses"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(RunCode::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(RunCodeTest, ASeedBeyondSixtyFourBitsIsRefused) {
    // Thirteen letters of Z hold 65 bits; whichever check letter follows, no seed comes out.
    int larger = 0;
    // Thirteen letters of five bits reach 2^65 - 1, past what uint64_t holds. Trying all 32 check
    // letters spares the test from working out the right one.
    for (char check : std::string("0123456789ABCDEFGHJKMNPQRSTVWXYZ")) {
        std::string error;
        EXPECT_FALSE(RunCode::Parse("MURK-01ZZZZZZZZZZZZZ" + std::string(1, check), error));
        if (error.find("larger than any run") != std::string::npos) ++larger;
    }
    EXPECT_EQ(larger, 1) << "the one right check letter meets the size check";
}

TEST(RunCodeTest, ACodeOfOtherContentIsRefusedSayingSo) {
    const std::string other = RunCode{77, kContentVersion + 1}.Text();
    std::string error;
    std::optional<RunCode> parsed = RunCode::Parse(other, error);
    // Parse accepts the foreign version and reports it; only ParsePlayable turns it away, and its
    // message must name both versions.
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->contentVersion, kContentVersion + 1);
    EXPECT_FALSE(RunCode::ParsePlayable(other, error));
    EXPECT_NE(error.find("content version " + std::to_string(kContentVersion + 1)), std::string::npos)
        << error;
    EXPECT_NE(error.find("plays content version " + std::to_string(kContentVersion)), std::string::npos)
        << error;
}

TEST(RunCodeTest, TheDailyRunIsTheDatesAlone) {
    struct Case {
        const char* date;
        bool real;
    };
    // 2000 is a leap year because 400 divides it, while 2100 is not. Month and day need two
    // digits, the year four, and the separators must be dashes.
    const Case dates[] = {{"2026-12-25", true},  {"2024-02-29", true},  {"2000-02-29", true},
                          {"2100-02-29", false}, {"2026-02-29", false}, {"2026-13-01", false},
                          {"2026-04-31", false}, {"2026-1-01", false},  {"26-12-25", false},
                          {"2026/12/25", false}, {"", false},           {"2026-12-2x", false}};
    for (const Case& c : dates)
        EXPECT_EQ(IsCalendarDate(c.date), c.real) << c.date;
    EXPECT_TRUE(IsCalendarDate(TodayUtc())) << TodayUtc();

    EXPECT_EQ(DailySeed("2026-12-25"), DailySeed("2026-12-25"));
    std::set<uint64_t> seeds;
    for (int day = 1; day <= 28; ++day) {
        // Pads single digits, giving 2027-02-01 up to 2027-02-28, all real dates.
        std::string date = "2027-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        uint64_t seed = DailySeed(date);
        // Staying below 2^40 keeps a daily seed within eight five-bit letters.
        EXPECT_LT(seed, uint64_t(1) << 40) << date;
        seeds.insert(seed);
    }
    // The set drops duplicates, so two days sharing a seed would leave fewer than 28.
    EXPECT_EQ(seeds.size(), 28u) << "every day has a run of its own";
}

}  // namespace
}  // namespace mh
