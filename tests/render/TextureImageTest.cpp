/*
 * Checks how a sheet goes from a PNG file to texels, and how a window size becomes a
 * low-resolution target with a whole-number scale. The image tests write files into the fixture's
 * scratch folder, load them by relative path, then look at the texels, the returned object's
 * address and the captured log. The layout test is plain arithmetic over a table and needs no
 * fixture.
 */
#include "platform/sdl/TextureImage.h"

#include <gtest/gtest.h>

#include "platform/render/PngFile.h"
#include "platform/sdl/PixelLayout.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// Compares addresses, not colours: failed loads share one fallback object, and a sheet that really
// is magenta must not count as one.
bool IsFallback(const TextureImage& image) {
    return &image == &TextureImage::Fallback();
}

TEST_F(WorldTest, ASheetThatCannotBeLoadedIsMagentaAndSaysSoOnce) {
    WriteAsset("sheets/broken.png", "not a png at all");
    WriteAsset("sheets/empty.png", "");
    for (const char* path : {"sheets/missing.png", "sheets/broken.png", "sheets/empty.png"}) {
        SCOPED_TRACE(path);
        // Cleared for each path, so the count of one below covers just this path's two loads.
        log.Clear();
        bool failed = false;
        EXPECT_TRUE(IsFallback(TextureImage::LoadOrFallback(path, &failed)));
        EXPECT_TRUE(failed);
        EXPECT_TRUE(IsFallback(TextureImage::LoadOrFallback(path)));  // asked again: no new line
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(path), std::string::npos)
            << log.Texts(LogLevel::Error)[0];
    }
    const TextureImage& f = TextureImage::Fallback();
    Color c = f.Texel(0, 0);
    EXPECT_EQ(c, Color(1, 0, 1, 1)) << "loud magenta, fully opaque";
}

TEST_F(WorldTest, APngRoundTripsBottomRowFirst) {
    // 2 × 2: bottom row red, green; top row blue, white (bottom row first, as glReadPixels gives it).
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string error;
    std::filesystem::path file = scratch.path() / "sheets" / "tiny.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(WritePngFile(file, 2, 2, 4, pixels, PngRows::BottomFirst, error)) << error;

    bool failed = true;
    const TextureImage& image = TextureImage::LoadOrFallback("sheets/tiny.png", &failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 2);
    // Texel (0, 0) is the lower-left corner, as Sprite::rect counts.
    EXPECT_EQ(image.Texel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(image.Texel(1, 0), Color(0, 1, 0, 1));
    EXPECT_EQ(image.Texel(0, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(&image, &TextureImage::LoadOrFallback("sheets/tiny.png")) << "cached by path";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // The writer does not create folders, which is why the parent of tiny.png was made first.
    EXPECT_FALSE(WritePngFile(scratch.path() / "no-such-folder" / "x.png", 2, 2, 4, pixels,
                              PngRows::BottomFirst, error));
    EXPECT_FALSE(error.empty());
}

TEST(PixelLayoutTest, WholeScaleFromTheReferenceHeightWithAnEvenBorder) {
    struct Case {
        int w, h;
        PixelLayout want;
    } cases[] = {
        {1280, 720, {2, 640, 360, 0, 0}},  // the default window: exactly 2×
        {1920, 1080, {3, 640, 360, 0, 0}},
        {1366, 768, {2, 683, 384, 0, 0}},
        {1921, 1081, {3, 640, 360, 0, 0}},  // a pixel too many: the border takes it
        {1925, 1085, {3, 641, 361, 1, 1}},
        {800, 700, {1, 800, 700, 0, 0}},  // below twice the reference: no blow-up
        {200, 100, {1, 200, 100, 0, 0}},
        {0, 0, {1, 1, 1, 0, 0}},  // a minimised window still gives a usable target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // For 1925 × 1085, 1085 / 360 gives scale 3; 1925 / 3 gives 641 target pixels, 1923 on
        // screen, and the 2 left over make a border of 1 on each side.
        PixelLayout l = PixelLayout::For(c.w, c.h);
        EXPECT_EQ(l.scale, c.want.scale);
        EXPECT_EQ(l.targetWidth, c.want.targetWidth);
        EXPECT_EQ(l.targetHeight, c.want.targetHeight);
        EXPECT_EQ(l.offsetX, c.want.offsetX);
        EXPECT_EQ(l.offsetY, c.want.offsetY);
        // Not an equality: 1921 leaves one pixel that cannot be split evenly, so 1920 + 0 stays
        // below it. The minimum of 1 is for the 0 × 0 window, whose target is 1 wide.
        EXPECT_LE(l.screenWidth() + 2 * l.offsetX, std::max(c.w, 1));
    }
}

}  // namespace
}  // namespace mh
