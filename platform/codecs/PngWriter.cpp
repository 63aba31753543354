// The one PNG encoder of the program, on stb_image_write.

#include <algorithm>
#include <fstream>

#include "platform/render/PngFile.h"

// The writer's functions stay private to this file, so nothing else that compiles stb_image_write can
// clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace mh {

std::vector<uint8_t> EncodePng(int width, int height, int channels, const uint8_t* pixels, PngRows rows) {
    std::vector<uint8_t> bytes;
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) return bytes;
    size_t stride = size_t(width) * size_t(channels);
    std::vector<uint8_t> flipped;
    const uint8_t* top = pixels;
    if (rows == PngRows::BottomFirst) {
        flipped.resize(stride * size_t(height));
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels + size_t(height - 1 - y) * stride, stride,
                        flipped.data() + size_t(y) * stride);
        top = flipped.data();
    }
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* begin = static_cast<const uint8_t*>(data);
        out->insert(out->end(), begin, begin + size);
    };
    if (!stbi_write_png_to_func(append, &bytes, width, height, channels, top, int(stride))) bytes.clear();
    return bytes;
}

bool WritePngFile(const std::filesystem::path& file, int width, int height, int channels,
                  const uint8_t* pixels, PngRows rows, std::string& error) {
    std::vector<uint8_t> bytes = EncodePng(width, height, channels, pixels, rows);
    if (bytes.empty()) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out || !out.flush()) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace mh
