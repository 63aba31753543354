#include "platform/sdl/TextureImage.h"

#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/runtime/Log.h"

namespace mh {

namespace {

void FlipRows(uint8_t* pixels, int width, int height) {
    size_t stride = size_t(width) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels + size_t(y) * stride;
        uint8_t* b = pixels + size_t(height - 1 - y) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

}  // namespace

TextureImage::TextureImage(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

std::unique_ptr<TextureImage> TextureImage::LoadFromFile(const AssetFile& file) {
    std::ifstream in(file.fullPath, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = bytes.empty()
                          ? nullptr
                          : stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = bytes.empty() ? "the file is empty" : stbi_failure_reason();
        Log::Error("Texture " + file.path + " is not a readable PNG (" + (why ? why : "unknown reason") +
                   "); drawing it in magenta");
        return nullptr;
    }
    std::vector<uint8_t> rgba(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    FlipRows(rgba.data(), w, h);
    return std::make_unique<TextureImage>(w, h, std::move(rgba));
}

const TextureImage& TextureImage::Fallback() {
    // 16 × 16 texels in 8 × 8 blocks, so a one-cell sprite shows four squares of magenta and dark magenta.
    static const TextureImage image = [] {
        constexpr int n = 16;
        std::vector<uint8_t> rgba(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                bool light = ((x / 8) + (y / 8)) % 2 == 0;
                uint8_t* p = &rgba[size_t(y * n + x) * 4];
                p[0] = light ? 255 : 120;
                p[1] = 0;
                p[2] = light ? 255 : 120;
                p[3] = 255;
            }
        return TextureImage(n, n, std::move(rgba));
    }();
    return image;
}

const TextureImage& TextureImage::LoadOrFallback(std::string_view path, bool* isFallback) {
    const TextureImage* image = path.empty() ? nullptr : Assets::Load<TextureImage>(path);
    if (isFallback) *isFallback = image == nullptr;
    return image ? *image : Fallback();
}

Color TextureImage::Texel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* p = &rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

}  // namespace mh
