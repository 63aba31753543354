#pragma once
// How the game's low-resolution picture sits in the window. The game is drawn into a target about
// referenceHeight texels tall (22.5 cells of 16 pixels at 360), which is then shown at a whole-number scale
// with nearest sampling, so every art pixel stays a crisp square; the few window pixels a whole scale
// cannot fill are a black border, split evenly.

namespace mh {

struct PixelLayout {
    static constexpr int kReferenceHeight = 360;

    int scale = 1;        // window pixels per target texel
    int targetWidth = 1;  // the low-resolution picture, in texels
    int targetHeight = 1;
    int offsetX = 0;  // lower-left corner of the picture in the window, in drawable pixels
    int offsetY = 0;

    // The largest whole scale that keeps the target at least referenceHeight tall (1 for small windows),
    // and the largest target that scale fits into the window.
    static PixelLayout For(int drawableWidth, int drawableHeight, int referenceHeight = kReferenceHeight) {
        PixelLayout l;
        int w = drawableWidth > 0 ? drawableWidth : 1;
        int h = drawableHeight > 0 ? drawableHeight : 1;
        int reference = referenceHeight > 0 ? referenceHeight : kReferenceHeight;
        l.scale = h / reference > 1 ? h / reference : 1;
        l.targetWidth = w / l.scale > 0 ? w / l.scale : 1;
        l.targetHeight = h / l.scale > 0 ? h / l.scale : 1;
        l.offsetX = (w - l.targetWidth * l.scale) / 2;
        l.offsetY = (h - l.targetHeight * l.scale) / 2;
        return l;
    }

    // The picture's size in drawable pixels: what game code sees as the screen.
    int screenWidth() const { return targetWidth * scale; }
    int screenHeight() const { return targetHeight * scale; }
};

}  // namespace mh
