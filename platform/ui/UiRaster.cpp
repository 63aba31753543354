/*
 * Paints the quads in list order on the CPU, each blended over the bytes already there. A pixel
 * belongs to a quad when its centre lies inside, and font quads then fetch one atlas texel for
 * that centre. Rows run from the bottom up in both the picture and the atlas, so no axis is
 * flipped.
 */
#include "platform/ui/UiRaster.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"
#include "platform/ui/UiDrawList.h"

namespace mh {

Color UiPicture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

UiPicture RasterizeUi(const UiDrawList& list, int width, int height, Color background) {
    UiPicture pic;
    // A zero or negative size becomes one pixel, so the buffer is not empty.
    pic.width = std::max(width, 1);
    pic.height = std::max(height, 1);
    pic.rgba.resize(size_t(pic.width) * size_t(pic.height) * 4);
    // Clamps first, then rounds to nearest: 0.5 gives 127.5 and so 128.
    auto toByte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    for (size_t i = 0; i < pic.rgba.size(); i += 4) {
        pic.rgba[i] = toByte(background.r);
        pic.rgba[i + 1] = toByte(background.g);
        pic.rgba[i + 2] = toByte(background.b);
        pic.rgba[i + 3] = toByte(background.a);
    }
    for (const UiQuad& q : list.quads()) {
        const Font* font = Font::FromTexturePath(list.TexturePath(q.texture));
        // The range is rounded outwards and the centre tests below trim it. A quad from 10.5 to
        // 12.5 tries pixels 10 to 12 and paints 10 and 11, as the right edge is exclusive; quads
        // sharing an edge do not both paint a pixel.
        int x0 = std::max(0, int(std::floor(q.rect.x))),
            x1 = std::min(pic.width, int(std::ceil(q.rect.xMax())));
        int y0 = std::max(0, int(std::floor(q.rect.y))),
            y1 = std::min(pic.height, int(std::ceil(q.rect.yMax())));
        for (int y = y0; y < y1; ++y) {
            float cy = float(y) + 0.5f;
            if (cy < q.rect.y || cy >= q.rect.yMax()) continue;
            for (int x = x0; x < x1; ++x) {
                float cx = float(x) + 0.5f;
                if (cx < q.rect.x || cx >= q.rect.xMax()) continue;
                Color src = q.color;
                if (font) {
                    // With a rect 8 wide and uv from 16, 4 wide, a centre 2.5 in gives 17.25,
                    // texel 17. A zero width cannot reach this division, since no centre passes
                    // the test above.
                    float u = q.uv.x + (cx - q.rect.x) / q.rect.width * q.uv.width;
                    float v = q.uv.y + (cy - q.rect.y) / q.rect.height * q.uv.height;
                    int tx = std::clamp(int(std::floor(u)), 0, font->atlasWidth() - 1);
                    int ty = std::clamp(int(std::floor(v)), 0, font->atlasHeight() - 1);
                    const uint8_t* t =
                        &font->atlasRgba()[(size_t(ty) * size_t(font->atlasWidth()) + size_t(tx)) * 4];
                    src = {src.r * t[0] / 255.f, src.g * t[1] / 255.f, src.b * t[2] / 255.f,
                           src.a * t[3] / 255.f};
                }
                uint8_t* d = &pic.rgba[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
                float a = src.a;
                d[0] = toByte(src.r * a + d[0] / 255.f * (1 - a));
                d[1] = toByte(src.g * a + d[1] / 255.f * (1 - a));
                d[2] = toByte(src.b * a + d[2] / 255.f * (1 - a));
                d[3] = toByte(a + d[3] / 255.f * (1 - a));
            }
        }
    }
    return pic;
}

}  // namespace mh
