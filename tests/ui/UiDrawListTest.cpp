/*
 * Checks how interface trees become a flat list of quads in paint order, and what those quads look
 * like once painted. Most tests build a tree with the fixture's helpers, call Build, then inspect
 * the quads or pass the list to RasterizeUi; world text goes through AddWorldText into a
 * SpriteBatcher instead. No test here runs a frame, so Build has to work from the tree as it was
 * just set up. Trees are laid out in canvas units but quads are in screen pixels counted upward, 2
 * to a unit except where a test shrinks the screen. Many expected numbers come from the default
 * font's glyph sizes, so redrawing that font changes them.
 */
#include "platform/ui/UiDrawList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiFixture.h"
#include "platform/render/PngFile.h"
#include "platform/render/SpriteBatcher.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiRaster.h"

namespace mh {
namespace {

using test::UiTest;

// One entry per quad, in paint order, so a label appears once for each inked glyph. The pointers
// are compared by identity only.
std::vector<const Component*> Sources(const UiDrawList& list) {
    std::vector<const Component*> out;
    for (const UiQuad& q : list.quads())
        out.push_back(q.source);
    return out;
}

// A lower sortingOrder is painted first and creation order settles a tie. Inside a canvas a parent
// comes before its children, and siblings follow in the order they were made.
TEST_F(UiTest, DrawsCanvasesByOrderThenTheirTreesInOrder) {
    // Made first but given the higher order, so creation order alone would put it in the wrong
    // place.
    Canvas* late = MakeCanvas("Late", 1);
    Canvas* early = MakeCanvas("Early", 0);
    Canvas* tie = MakeCanvas("Tie", 0);  // same order as Early, made after it
    auto* lateImage = Element(late, "L", {50, 50}, {10, 10})->entity().AddComponent<Image>();
    auto* tieImage = Element(tie, "T", {50, 50}, {10, 10})->entity().AddComponent<Image>();
    RectTransform* panel = Element(early, "Panel", {100, 100}, {100, 20});
    auto* panelImage = panel->entity().AddComponent<Image>();
    // Shares the entity with panelImage: the text must land above its own image yet below the
    // child icon.
    auto* label = panel->entity().AddComponent<Text>();
    label->text = "A B";
    auto* icon = Element(panel, "Icon", {5, 5}, {10, 10})->entity().AddComponent<Image>();
    auto* hidden = Element(panel, "Hidden", {5, 5}, {10, 10})->entity().AddComponent<Image>();
    hidden->entity().SetActive(false);
    auto* off = Element(early, "Off", {5, 5}, {10, 10})->entity().AddComponent<Image>();
    off->SetEnabled(false);
    auto* footer = Element(early, "Footer", {5, 5}, {10, 10})->entity().AddComponent<Image>();

    UiDrawList list;
    list.Build(world);
    // The label is listed twice because the space in "A B" has no ink and yields no quad. The
    // inactive entity and the disabled image are absent.
    EXPECT_EQ(Sources(list),
              (std::vector<const Component*>{panelImage, label, label, icon, footer, tieImage, lateImage}));
    // The panel spans 50 … 150 × 90 … 110 units; its text starts at the top left: "A" with its cell from
    // the baseline (110 − 7) down two rows, at 2 pixels a unit.
    const UiQuad& a = list.quads()[1];
    EXPECT_EQ(a.kind, UiQuadKind::Glyph);
    EXPECT_EQ(a.rect, (Rect{100, 202, 10, 18}));
    EXPECT_EQ(list.TexturePath(a.texture), "font:fonts/murk.font");
    // A glyph's uv is its rectangle in atlas texels, not a fraction from 0 to 1.
    EXPECT_EQ(a.uv, Font::Default()->GlyphFor('A').Image(FontStyle::Normal, false).texels);
    EXPECT_EQ(list.quads()[2].rect.x, 100 + 2 * (6 + 4));  // after "A " (5 + 1, 3 + 1)
    // An Image with no picture set uses the empty path as its texture key.
    EXPECT_EQ(list.TexturePath(list.quads()[0].texture), "");
    // With no scroll view above it, a quad is clipped to the whole screen.
    EXPECT_EQ(list.quads()[0].clip, (Rect{0, 0, 1280, 720}));

    // The next frame's list starts afresh and keeps its texture keys.
    label->text = "";
    list.Build(world);
    // The 7 quads from before, less the label's 2 glyphs.
    EXPECT_EQ(list.quads().size(), 5u);
    // The empty path and the font atlas: the atlas keeps its key although no quad uses it any
    // more.
    EXPECT_EQ(list.textureCount(), 2u);
}

// A group's alpha applies to the components on its own entity as well as to everything below it.
TEST_F(UiTest, GroupAlphaMultipliesDownTheTree) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = Element(canvas, "Panel", {100, 100}, {100, 20});
    panel->entity().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* panelImage = panel->entity().AddComponent<Image>();
    panelImage->color = {1, 0, 0, 0.8f};
    RectTransform* icon = Element(panel, "Icon", {5, 5}, {10, 10});
    icon->entity().AddComponent<CanvasGroup>()->alpha = 0.5f;
    icon->entity().AddComponent<Image>();
    auto* text = icon->entity().AddComponent<Text>();
    text->text = "I";
    text->color = {0, 1, 0, 1};
    RectTransform* gone = Element(panel, "Gone", {5, 5}, {10, 10});
    gone->entity().AddComponent<CanvasGroup>()->alpha = 0;
    gone->entity().AddComponent<Image>();

    UiDrawList list;
    list.Build(world);
    ASSERT_EQ(list.quads().size(), 3u);  // nothing for the invisible branch
    // The image's own 0.8 × the panel's 0.5; the red channel stays at 1, so alpha is not
    // multiplied into the colour.
    EXPECT_FLOAT_EQ(list.quads()[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(list.quads()[0].color.r, 1);
    // Both groups count: 0.5 × 0.5 × the image's own alpha of 1.
    EXPECT_FLOAT_EQ(list.quads()[1].color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.quads()[2].color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.quads()[2].color.g, 1);
    EXPECT_FLOAT_EQ(GroupAlpha(icon->entity()), 0.25f);
}

TEST_F(UiTest, LabelsLandOnWholePixelsAndFieldsShowTheirCaret) {
    world.screenWidth = 640;  // a scale of 1: half-unit rectangles would fall between pixels
    world.screenHeight = 360;
    Canvas* canvas = MakeCanvas();
    // At scale 1 the left edge falls at 100.25 − 25.5 = 74.75 and the bottom at 100 − 5.5 = 94.5,
    // so unrounded glyphs would sit between pixels.
    RectTransform* rt = Element(canvas, "Field", {100.25f, 100}, {51, 11});
    auto* text = rt->entity().AddComponent<Text>();
    text->horizontalAlignment = HorizontalAlignment::Center;
    text->outline = true;
    auto* field = rt->entity().AddComponent<TextInput>();
    field->textComponent = text;
    field->text = "HI";
    field->ActivateInputField();

    UiDrawList list;
    list.Build(world);
    std::vector<UiQuadKind> kinds;
    for (const UiQuad& q : list.quads()) {
        kinds.push_back(q.kind);
        EXPECT_EQ(q.rect.x, std::round(q.rect.x));
        EXPECT_EQ(q.rect.y, std::round(q.rect.y));
    }
    using K = UiQuadKind;
    // All outlines come before all glyphs, so one letter's outline cannot cover its neighbour. The
    // caret goes on top.
    EXPECT_EQ(kinds, (std::vector<K>{K::Outline, K::Outline, K::Glyph, K::Glyph, K::Caret}));
    // The caret stands after the I: "HI" is 5 + 1 + 3 pixels wide.
    const UiQuad& h = list.quads()[2];
    const UiQuad& caret = list.quads()[4];
    // One pixel past the 9 of ink, because the I's letter spacing is included: 5 + 1 + 3 + 1.
    EXPECT_EQ(caret.rect.x, h.rect.x + 10);
    EXPECT_EQ(caret.rect.width, 1);
    EXPECT_EQ(caret.rect.height, 9);
    // The caret belongs to the TextInput, while the glyphs belong to the Text it writes to.
    EXPECT_EQ(caret.source, field);
    field->DeactivateInputField();
    list.Build(world);
    EXPECT_EQ(list.quads().size(), 4u);
}

// World text is a Text with no canvas above it; its font pixels are 1/16 of a world unit.
TEST_F(UiTest, WorldTextGoesToTheSpriteBatcherInWorldUnits) {
    Entity* chest = world.CreateEntity("Chest");
    chest->transform().SetPosition({3, 2, 0});
    auto* caption = chest->AddComponent<Text>();
    caption->text = "AB";
    caption->horizontalAlignment = HorizontalAlignment::Center;
    caption->verticalAlignment = VerticalAlignment::Middle;
    caption->sortingLayerName = "Default";
    caption->sortingOrder = 4;
    caption->color = {1, 1, 0, 1};
    // Interface text is not world text.
    Canvas* canvas = MakeCanvas();
    Element(canvas, "Label", {10, 10}, {50, 10})->entity().AddComponent<Text>()->text = "ZZZ";

    SpriteBatcher batcher;
    AddWorldText(batcher, world);
    // One item each for A and B, none for the canvas label's three letters.
    ASSERT_EQ(batcher.itemCount(), 2u);
    // "AB" is 11 pixels wide and 9 tall: centred on the entity it starts 6 pixels left and 4 below it.
    const auto& v = batcher.vertices();
    const float px = 1.f / 16;
    // Vertex 0 is the lower-left corner and vertex 2 the upper-right. The A therefore spans x
    // 2.625 … 2.9375 (5 pixels) and y 1.75 … 2.3125 (9 pixels).
    EXPECT_FLOAT_EQ(v[0].x, 3 - 6 * px);
    EXPECT_FLOAT_EQ(v[0].y, 2 - 4 * px);
    EXPECT_FLOAT_EQ(v[2].x, 3 - 1 * px);
    EXPECT_FLOAT_EQ(v[2].y, 2 + 5 * px);
    Rect texels = Font::Default()->GlyphFor('A').Image(FontStyle::Normal, false).texels;
    EXPECT_FLOAT_EQ(v[0].u, texels.x);
    EXPECT_FLOAT_EQ(v[2].v, texels.yMax());
    EXPECT_EQ(v[0].b, 0);
    EXPECT_EQ(batcher.TexturePath(1), "font:fonts/murk.font");
}

TEST_F(UiTest, ALaidOutLabelPaintsItsGlyphPixels) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = Element(canvas, "Label", {60, 20}, {100, 20});  // 10 … 110 × 10 … 30 units
    auto* text = rt->entity().AddComponent<Text>();
    text->text = "I";
    UiDrawList list;
    list.Build(world);
    // The I's cell spans 20 … 26 × 42 … 60 pixels; its rows, top down: ###, .#., ...
    UiPicture plain = RasterizeUi(list, 1280, 720, Color::Black());
    // Each font pixel covers 2 × 2 screen pixels: the top row is y 58 … 59 and the left column x
    // 20 … 21. The four samples hit the top bar, the gap beside the stem, the stem, and the
    // background left of the cell.
    EXPECT_EQ(plain.Pixel(21, 59), Color::White());
    EXPECT_EQ(plain.Pixel(21, 57), Color::Black());
    EXPECT_EQ(plain.Pixel(23, 57), Color::White());
    EXPECT_EQ(plain.Pixel(19, 59), Color::Black());
    text->outline = true;
    text->outlineColor = {1, 0, 0, 1};
    list.Build(world);
    UiPicture outlined = RasterizeUi(list, 1280, 720, Color::Black());
    // The outline reaches one font pixel out, x 18 … 19, which was background before.
    EXPECT_EQ(outlined.Pixel(19, 59), (Color{1, 0, 0, 1}));
    EXPECT_EQ(outlined.Pixel(21, 59), Color::White());
}

// A sample screen of text, left as a PNG in MURKHOLD_UI_PREVIEW when that is set, for looking at the font.
TEST_F(UiTest, ASampleScreenOfTextRasterizes) {
    Canvas* canvas = MakeCanvas();
    auto label = [&](Vector2 center, Vector2 size, std::string s, Color color, int scale) {
        Text* t = Element(canvas, "Label", center, size)->entity().AddComponent<Text>();
        t->text = std::move(s);
        t->color = color;
        t->size = scale;
        return t;
    };
    auto* panel = Element(canvas, "Panel", {320, 180}, {600, 330})->entity().AddComponent<Image>();
    panel->color = {0.11f, 0.09f, 0.16f, 1};
    Text* title = label({320, 320}, {600, 40}, "MURKHOLD", {0.95f, 0.8f, 0.3f, 1}, 3);
    title->horizontalAlignment = HorizontalAlignment::Center;
    title->fontStyle = FontStyle::Bold;
    title->outline = true;
    // The literal is split before the 3 because a hex escape takes in every hex digit that
    // follows, and "\x973" would be one oversized character.
    Text* score = label({170, 250}, {280, 30},
                        "SCORE: " + FormatScore(1234567) +
                            "\nMULTIPLIER: \xC3\x97"
                            "3",
                        Color::White(), 1);
    score->outline = true;
    label({470, 250}, {280, 30}, "\xE2\x99\xA5 \xE2\x99\xA5 \xE2\x99\xA5", {0.9f, 0.2f, 0.25f, 1}, 2)
        ->horizontalAlignment = HorizontalAlignment::Right;
    Text* body = label({320, 150}, {300, 120},
                       "The quick brown fox jumps over the lazy dog. THE QUICK BROWN FOX JUMPS OVER THE LAZY "
                       "DOG!\n0123456789 ?!.,:;'\"()[]{}<>+-*/=_#%&@$^~`|\\",
                       {0.85f, 0.9f, 1, 1}, 1);
    body->wrap = true;
    label({320, 40}, {600, 20}, "YOUR SCORE IS RANKED 3 IN THE TOP 100", {0.6f, 1, 0.6f, 1}, 1)
        ->horizontalAlignment = HorizontalAlignment::Center;

    UiDrawList list;
    list.Build(world);
    UiPicture picture = RasterizeUi(list, 1280, 720, Color::Black());
    // Every label drew something, and the title's gold shows.
    EXPECT_GT(list.quads().size(), 200u);
    bool gold = false;
    // The title's box is 300 … 340 units up, pixels 600 … 680, so this band misses the other
    // labels. The thresholds also rule out the dark panel behind it.
    for (int x = 0; x < 1280 && !gold; ++x)
        for (int y = 600; y < 700 && !gold; ++y)
            gold = picture.Pixel(x, y).r > 0.9f && picture.Pixel(x, y).b < 0.4f;
    EXPECT_TRUE(gold);
    if (const char* dir = std::getenv("MURKHOLD_UI_PREVIEW")) {
        std::string error;
        EXPECT_TRUE(WritePngFile(std::filesystem::path(dir) / "ui_sample.png", picture.width, picture.height,
                                 4, picture.rgba.data(), PngRows::BottomFirst, error))
            << error;
    }
}

}  // namespace
}  // namespace mh
