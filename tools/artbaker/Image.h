#pragma once
// An RGBA picture in memory, and the PNG files the baker reads and writes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/artbaker/Palette.h"

namespace mh::artbake {

class Image {
public:
    Image() = default;
    // Fully transparent.
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba colour);
    // Lays colour over the pixel (straight alpha, "over").
    void Blend(int x, int y, Rgba colour);
    void Fill(Rgba colour);
    // Nearest-neighbour enlargement.
    Image Scaled(int factor) const;

    // PNG bytes; the same picture always gives the same bytes.
    std::vector<uint8_t> EncodePng() const;
    static Image DecodePng(const std::vector<uint8_t>& bytes);
    // BakeError naming the file when it is missing or not a PNG.
    static Image LoadPng(const std::filesystem::path& file);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

std::vector<uint8_t> ReadBinaryFile(const std::filesystem::path& file);

// Writes through a temporary file and a rename, so that a reader (or a second build folder baking the
// same sheet at the same moment) never sees half a file. Creates missing folders.
void WriteFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace mh::artbake
