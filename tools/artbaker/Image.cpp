/*
 * Keeps a picture as four bytes per pixel, row after row from the top, and carries it to and from
 * PNG files. At, Set and Blend do not test their coordinates, so callers must stay inside the
 * picture. DecodePng reports failure as an empty picture, which LoadPng turns into a BakeError
 * naming the file.
 */
#include "tools/artbaker/Image.h"

#include <stb/stb_image.h>

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/render/PngFile.h"
#include "tools/artbaker/BakeError.h"

namespace mh::artbake {

// The cast comes before the multiplication so that the product is formed in size_t and not in int.
Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {}

Rgba Image::At(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba colour) {
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void Image::Blend(int x, int y, Rgba colour) {
    if (colour.a == 255) return Set(x, y, colour);
    // Besides saving work, this keeps outA above zero for the division below.
    if (colour.a == 0) return;
    Rgba under = At(x, y);
    // Integer "over" with straight alpha, rounded, so results never depend on floating point.
    const int sa = colour.a, da = under.a * (255 - sa) / 255;
    // Red with alpha 128 over opaque blue: da is 127 and outA 255, so red becomes (255 * 128 +
    // 127) / 255 = 128 and blue (255 * 127 + 127) / 255 = 127.
    const int outA = sa + da;
    auto channel = [&](int s, int d) { return static_cast<uint8_t>((s * sa + d * da + outA / 2) / outA); };
    Set(x, y,
        Rgba{channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b),
             static_cast<uint8_t>(outA)});
}

void Image::Fill(Rgba colour) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x)
            Set(x, y, colour);
    }
}

// Integer division repeats each source pixel: at factor 3, columns 0 to 2 read column 0 and
// columns 3 to 5 read column 1.
Image Image::Scaled(int factor) const {
    if (factor <= 1) return *this;
    Image out(width_ * factor, height_ * factor);
    for (int y = 0; y < out.height_; ++y) {
        for (int x = 0; x < out.width_; ++x)
            out.Set(x, y, At(x / factor, y / factor));
    }
    return out;
}

std::vector<uint8_t> Image::EncodePng() const {
    return mh::EncodePng(width_, height_, 4, pixels_.data(), mh::PngRows::TopFirst);
}

Image Image::DecodePng(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which is the layout the
    // copy below counts on.
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return Image();
    Image image(w, h);
    std::copy(data, data + static_cast<size_t>(w) * h * 4, image.pixels_.begin());
    stbi_image_free(data);
    return image;
}

Image Image::LoadPng(const std::filesystem::path& file) {
    Image image = DecodePng(ReadBinaryFile(file));
    if (image.width() == 0) throw BakeError(file.string(), 0, "not a readable PNG picture");
    return image;
}

std::vector<uint8_t> ReadBinaryFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BakeError(file.string(), 0, "cannot open file");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary file lies beside the target so that the rename stays within one folder, and its
// random suffix keeps two writers apart.
void WriteFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    // A failure here is not reported at once; opening the file in the missing folder fails next
    // and raises the error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::random_device entropy;
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(entropy());
    {
        // The block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::filesystem::remove(temporary, error);
            throw BakeError(file.string(), 0, "cannot write file");
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw BakeError(file.string(), 0, "cannot replace file");
    }
}

}  // namespace mh::artbake
