/*
 * Checks Palette::Parse on good and bad text. The good palette is the shared kPalette, read back
 * through its lookups; the bad ones are one-fault snippets whose BakeError must open with file,
 * line number and reason.
 */
#include <gtest/gtest.h>

#include "ArtFixtures.h"
#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/Palette.h"

namespace mh::artbake {
namespace {

TEST(Palette, ReadsColoursAlphaAndRamps) {
    const Palette palette = Palette::Parse(test::kPalette, "pal.txt");
    EXPECT_EQ(palette.size(), 4);
    // Six hex digits give full alpha; the eight digits of '3' carry their own, 0x80.
    EXPECT_EQ(palette.Colour('1'), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(palette.Colour('3'), (Rgba{0, 0, 255, 0x80}));
    // kPalette has no entry for '.', which is built in as transparent.
    EXPECT_TRUE(palette.Has('.'));
    EXPECT_EQ(palette.Colour('.'), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(palette.Has('9'));
    ASSERT_NE(palette.Ramp("cool"), nullptr);
    EXPECT_EQ(*palette.Ramp("cool"), "23");
    EXPECT_EQ(palette.Ramp("hot"), nullptr);
}

TEST(Palette, BadEntriesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 #ff00zz red\n", "pal.txt:1: error: bad colour '#ff00zz'"},
        {"1 #ff0000\n# comment\n1 #00ff00\n", "pal.txt:3: error: '1' is defined twice"},
        {". #ffffff\n", "pal.txt:1: error: '.' is always transparent"},
        {"ab #ffffff\n", "pal.txt:1: error: expected '<char> #RRGGBB [name]' with a single character"},
        {"1 #ff0000\nramp warm 19\n", "pal.txt:2: error: ramp 'warm' uses '9'"},
        {"1\n", "pal.txt:1: error: '1' has no colour"},
    };
    for (const Case& c : cases) {
        try {
            Palette::Parse(c.text, "pal.txt");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const BakeError& e) {
            // rfind from position 0 is a starts-with test, so a message may go on after the
            // expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace mh::artbake
