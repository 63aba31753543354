#pragma once
// Paints a draw list into an RGBA picture without any graphics device, to look at the interface (and to
// check it pixel by pixel). Font atlases and plain quads are painted exactly (nearest texel, straight alpha
// over what is below); sprite sheets are not loaded here and show as their colour.

#include <cstdint>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh {

class UiDrawList;

struct UiPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // bottom row first
    Color Pixel(int x, int y) const;
};

UiPicture RasterizeUi(const UiDrawList& list, int width, int height, Color background);

}  // namespace mh
