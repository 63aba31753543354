#include "platform/sdl/TextureImage.h"

#include <stb/stb_image.h>

#include <cstring>

#include "platform/runtime/FileBytes.h"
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

// Why the bytes are no whole PNG file, or null. Every chunk's length must fit in what is left of the file:
// the decoder grows its buffer to a chunk's stated length before it reads the chunk, so a few bytes
// claiming a gigabyte would otherwise allocate it.
const char* PngFault(const std::string& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return "not a PNG file";
    size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + pos;
        uint64_t length = uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3];
        if (length > bytes.size() - pos - 12) return "a chunk runs past the end of the file";
        if (std::memcmp(p + 4, "IEND", 4) == 0) return nullptr;
        pos += 12 + size_t(length);
    }
    return "the file ends before its last chunk";
}

}  // namespace

TextureImage::TextureImage(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

std::unique_ptr<TextureImage> TextureImage::LoadFromFile(const AssetFile& file) {
    std::string bytes, why;
    if (ReadFileBytes(file.fullPath, kMaxImageFileBytes, bytes, why) != FileReadStatus::Read) {
        Log::Error("Texture " + file.path + " cannot be read (" + (why.empty() ? "missing" : why) +
                   "); drawing it in magenta");
        return nullptr;
    }
    if (const char* fault = PngFault(bytes)) {
        Log::Error("Texture " + file.path + " is not a readable PNG (" + fault + "); drawing it in magenta");
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, channels = 0;
    // The header's size is checked before the decoder allocates for it: a few bytes may claim 2^24 pixels
    // on a side.
    if (stbi_info_from_memory(data, int(bytes.size()), &w, &h, &channels) &&
        (w > kMaxTextureSize || h > kMaxTextureSize)) {
        Log::Error("Texture " + file.path + " is " + std::to_string(w) + " x " + std::to_string(h) +
                   " pixels, more than " + std::to_string(kMaxTextureSize) +
                   " on a side; drawing it in magenta");
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        Log::Error("Texture " + file.path + " is not a readable PNG (" +
                   (reason ? reason : "unknown reason") + "); drawing it in magenta");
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
