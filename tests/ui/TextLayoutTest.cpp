#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/PngFile.h"
#include "platform/runtime/Assets.h"
#include "platform/ui/Font.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// A tiny font whose glyphs are easy to count: every letter is as wide as its position in "ABC" plus two.
constexpr const char* kSmallFont = R"(ascent 3
descent 1
lineGap 1
spacing 1
missing ?

glyph space
..

glyph A
###
#.#
###

glyph B
####
#..#
####

glyph C
#####
#...#
#####

glyph ?
#
#
#
.
)";

std::unique_ptr<Font> SmallFont() {
    std::string error;
    auto font = Font::Parse(kSmallFont, "small.font", error);
    EXPECT_TRUE(font) << error;
    return font;
}

std::vector<std::string> LineTexts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& l : layout.lines)
        out.push_back(l.text);
    return out;
}

TEST(FontParse, ReportsTheFaultAndItsLine) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"glyph A\n##\n#\n\nglyph ?\n#\n", "small.font:3: row is 1 wide"},
        {"glyph ?\n#\n\nglyph ?\n#\n", "small.font:4: the glyph \"?\" is already drawn on line 1"},
        {"glyph ?\n#\nwhatever\n", "small.font:3: expected a glyph"},
        {"glyph A\n#\n", "the stand-in for missing characters is not drawn"},
        {"ascent 1\ndescent 0\nglyph ?\n#\n#\n", "small.font:3: the glyph has 2 rows"},
        {"ascent x\nglyph ?\n#\n", "small.font:1: ascent needs a whole number"},
        {"glyph AB\n#\n", "glyph needs one character"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Font::Parse(c.text, "small.font", error), nullptr) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << "got: " << error;
    }
}

TEST(FontAtlas, HoldsEveryFormOfEveryGlyphApart) {
    auto font = SmallFont();
    const Glyph& a = font->GlyphFor('A');
    auto texel = [&](int x, int y) {
        return font->atlasRgba()[(size_t(y) * size_t(font->atlasWidth()) + size_t(x)) * 4 + 3];
    };
    // The normal A: its cell is 3 wide and ascent + descent tall, the descent row (the image's bottom) empty,
    // the middle row's centre empty (the counter).
    const GlyphImage& normal = a.Image(FontStyle::Normal, false);
    EXPECT_EQ(normal.texels.width, 3);
    EXPECT_EQ(normal.texels.height, 4);
    EXPECT_EQ(normal.offsetY, -1);
    int x = int(normal.texels.x), y = int(normal.texels.y);
    EXPECT_EQ(texel(x, y), 0);          // descent row
    EXPECT_EQ(texel(x + 1, y + 2), 0);  // the counter
    EXPECT_EQ(texel(x + 1, y + 3), 255);
    EXPECT_EQ(texel(x - 1, y + 3), 0);  // the air around it
    // Bold is one column wider, the outline one pixel larger on every side.
    EXPECT_EQ(a.Image(FontStyle::Bold, false).texels.width, 4);
    EXPECT_EQ(a.Width(FontStyle::Bold), 4);
    const GlyphImage& outline = a.Image(FontStyle::Normal, true);
    EXPECT_EQ(outline.texels.width, 5);
    EXPECT_EQ(outline.texels.height, 6);
    EXPECT_EQ(outline.offsetX, -1);
    // No two images overlap.
    std::vector<Rect> all;
    for (const Glyph& g : font->glyphs())
        if (g.hasInk)
            for (const GlyphImage& im : g.images)
                all.push_back(im.texels);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            bool apart = all[i].xMax() <= all[j].x || all[j].xMax() <= all[i].x ||
                         all[i].yMax() <= all[j].y || all[j].yMax() <= all[i].y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
}

TEST(TextLayout, AlignsLinesAndTheBlockInTheBox) {
    auto font = SmallFont();
    // "AB": 3 + 1 + 4 = 8 pixels of ink; the block is one cell of 4 rows.
    const Rect box{10, 20, 100, 40};
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        float x, baseline;
    } cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top, 10, 57},  // top 60, cell 56 … 60, baseline 57
        {HorizontalAlignment::Center, VerticalAlignment::Middle, 56, 39},  // x 10 + 46; top 60 − 18
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, 102, 21},  // 110 − 8; cell 20 … 24
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.horizontal = c.h;
        style.vertical = c.v;
        TextLayout layout = LayoutText(*font, "AB", box, style);
        ASSERT_EQ(layout.glyphs.size(), 2u);
        EXPECT_EQ(layout.lines[0].x, c.x);
        EXPECT_EQ(layout.lines[0].width, 8);
        EXPECT_EQ(layout.lines[0].baseline, c.baseline);
        EXPECT_EQ(layout.glyphs[0].rect, (Rect{c.x, c.baseline - 1, 3, 4}));
        EXPECT_EQ(layout.glyphs[1].rect, (Rect{c.x + 4, c.baseline - 1, 4, 4}));
        EXPECT_EQ(layout.glyphs[1].texels, font->GlyphFor('B').Image(FontStyle::Normal, false).texels);
    }
}

TEST(TextLayout, BreaksAtNewlinesAndWrapsAtSpaces) {
    auto font = SmallFont();
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"A\n\nB", 100, false, {"A", "", "B"}},
        {"AB AB AB", 100, false, {"AB AB AB"}},
        // "AB" moves the pen by 9 and a space by 3: "AB AB" is 20 wide.
        {"AB AB AB", 20, true, {"AB AB", "AB"}},
        {"AB AB AB", 19, true, {"AB", "AB", "AB"}},
        {"AB  AB", 8, true, {"AB", "AB"}},
        // A word longer than the line breaks inside: C is 5, CC 11.
        {"CCCC", 11, true, {"CC", "CC"}},
        {"AB\nAB AB", 20, true, {"AB", "AB AB"}},
        {"", 10, true, {""}},
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.wrap = c.wrap;
        TextLayout layout = LayoutText(*font, c.text, {0, 0, c.width, 50}, style);
        EXPECT_EQ(LineTexts(layout), c.lines) << c.text << " in " << c.width;
    }
    // Lines are lineHeight (ascent + descent + gap = 5) apart, and every glyph stays on its own line.
    TextLayout layout = LayoutText(*font, "A\n\nB", {0, 0, 50, 50}, {});
    EXPECT_EQ(layout.lines[0].baseline - layout.lines[2].baseline, 10);
    EXPECT_EQ(layout.inkCount(), 2u);
    EXPECT_EQ(layout.glyphs[1].line, 2);
    EXPECT_EQ(layout.glyphs[1].rect.y, layout.lines[2].baseline - 1);
}

TEST(TextLayout, SizeScalesEveryPixelAndOutlinesComeFirst) {
    auto font = SmallFont();
    TextStyle style;
    style.size = 3;
    style.outline = true;
    style.lineSpacing = 1;
    TextLayout layout = LayoutText(*font, "A A\nB", {0, 0, 200, 60}, style);
    ASSERT_EQ(layout.glyphs.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(layout.glyphs[i].outline, i < 3) << i;
    // The first A: at the box's left, its cell from the baseline down one pixel, all × 3.
    const PlacedGlyph& a = layout.glyphs[3];
    EXPECT_EQ(a.rect, (Rect{0, 60 - 12, 9, 12}));
    EXPECT_EQ(layout.glyphs[0].rect, (Rect{-3, 60 - 15, 15, 18}));  // its outline, a pixel out each way
    // The second A after "A " (4 + 3 pixels), the B a line (5 + 1 spacing) × 3 below.
    EXPECT_EQ(layout.glyphs[4].rect.x, 21);
    EXPECT_EQ(layout.glyphs[5].rect.y, a.rect.y - 18);
    // The caret's place: after B on the last line.
    EXPECT_EQ(layout.end, (Vector2{15, a.rect.y - 18}));
}

TEST(TextLayout, StandsInForMissingCharactersAndReadsUtf8) {
    auto font = SmallFont();
    TextLayout layout = LayoutText(*font, "A\xC3\x97\xFF", {0, 0, 100, 10}, {});  // A, ×, a stray byte
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[1].codepoint, 0xD7u);
    EXPECT_EQ(layout.glyphs[1].texels, font->GlyphFor('?').Image(FontStyle::Normal, false).texels);
    EXPECT_EQ(layout.glyphs[2].codepoint, 0xFFFDu);
    EXPECT_EQ(layout.lines[0].text, "A\xC3\x97\xEF\xBF\xBD");
}

TEST_F(WorldTest, TheGameFontHasEveryPrintableCharacterAndItsSymbols) {
    const Font* font = Font::Default();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->TexturePath(), "font:fonts/murk.font");
    EXPECT_EQ(Font::FromTexturePath("font:fonts/murk.font"), font);
    EXPECT_EQ(Font::FromTexturePath("baked/tilesets/dungeon.png"), nullptr);
    for (uint32_t c = 32; c < 127; ++c)
        EXPECT_NE(font->Find(c), nullptr) << char(c);
    EXPECT_NE(font->Find(0xD7), nullptr);    // ×
    EXPECT_NE(font->Find(0x2665), nullptr);  // ♥
    EXPECT_TRUE(font->Find('A')->hasInk);
    EXPECT_FALSE(font->Find(' ')->hasInk);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// With MURKHOLD_UI_PREVIEW set to a folder, also leaves the atlas there to look at.
TEST_F(WorldTest, TheGameFontAtlasWritesAsPng) {
    const Font* font = Font::Default();
    ASSERT_NE(font, nullptr);
    std::filesystem::path dir = scratch.path();
    if (const char* preview = std::getenv("MURKHOLD_UI_PREVIEW")) dir = preview;
    std::string error;
    ASSERT_TRUE(font->WriteAtlasPng(dir / "murk_atlas.png", error)) << error;
    EXPECT_GT(std::filesystem::file_size(dir / "murk_atlas.png"), 100u);
    EXPECT_FALSE(WritePngFile(dir / "no" / "such" / "folder.png", 2, 2, 4, std::vector<uint8_t>(16).data(),
                              PngRows::BottomFirst, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace mh
