#pragma once
// PNG files out of pixel buffers: screenshots, the font atlas, dungeon layouts and the art baker's sheets
// all go through these two functions (the encoder is stb_image_write, in platform/codecs/).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mh {

// Which row of the buffer is the picture's top: textures and GL read-backs keep the bottom row first,
// pictures made for people usually the top one.
enum class PngRows { TopFirst, BottomFirst };

// pixels holds width × height × channels bytes (channels 3 for RGB, 4 for RGBA). Empty when the size is
// not a picture's. The same pixels always give the same bytes.
std::vector<uint8_t> EncodePng(int width, int height, int channels, const uint8_t* pixels, PngRows rows);

// Writes the picture to a file. False, with the reason in error, when the size is not a picture's or the
// file cannot be written.
bool WritePngFile(const std::filesystem::path& file, int width, int height, int channels,
                  const uint8_t* pixels, PngRows rows, std::string& error);

}  // namespace mh
