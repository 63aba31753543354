#include "platform/ui/PngFile.h"

#include <algorithm>

// The writer's functions stay private to this file, so no other part of the program that also compiles
// stb_image_write can clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace mh {

bool WritePngFile(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    size_t stride = size_t(width) * 4;
    std::vector<uint8_t> topDown(rgba.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + std::ptrdiff_t(size_t(height - 1 - y) * stride), stride,
                    topDown.begin() + std::ptrdiff_t(size_t(y) * stride));
    if (!stbi_write_png(file.string().c_str(), width, height, 4, topDown.data(), int(stride))) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace mh
