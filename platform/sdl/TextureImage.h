#pragma once
// A PNG sheet decoded to RGBA, as the texture cache uploads it. Images are assets: the same path gives the
// same image, and a missing or damaged file logs one error line naming it, once.
//
// Rows are kept bottom-up, so row 0 is the sheet's lower edge: texel (x, y) is the one Sprite::rect counts
// from the lower-left corner, and OpenGL's first row is the bottom one as well.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace mh {

class TextureImage {
public:
    TextureImage(int width, int height, std::vector<uint8_t> rgba);

    static std::unique_ptr<TextureImage> LoadFromFile(const AssetFile& file);
    // The magenta checker drawn in place of a sheet that could not be loaded: loud on purpose.
    static const TextureImage& Fallback();
    // The image at an asset path, or the fallback (the failure is logged by the first attempt only).
    static const TextureImage& LoadOrFallback(std::string_view path, bool* isFallback = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    // width × height × 4 bytes, bottom row first.
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    // Texel colour, (0, 0) the lower-left corner.
    Color Texel(int x, int y) const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
};

}  // namespace mh
