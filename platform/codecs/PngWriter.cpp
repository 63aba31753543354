// The one PNG encoder of the program, on stb_image_write.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    // A picture replaces a file whole or not at all: the bytes go to a temporary file beside it, are
    // flushed and renamed over it, so a full disk or a kill never leaves half a PNG. Only a regular file
    // is replaced (renaming over /dev/full would replace the device).
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "cannot write " + file.string() + ": it is not a regular file";
        return false;
    }
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= size_t(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        error = "cannot write " + file.string() + ": " + std::strerror(saved ? saved : EIO);
        return false;
    }
    return true;
}

}  // namespace mh
