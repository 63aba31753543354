#pragma once
// Writes RGBA pixel buffers as PNG files, for looking at what the interface code makes (the font atlas,
// a laid-out label) without a window.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mh {

// rgba holds width × height × 4 bytes, bottom row first (as textures are kept). False, with the reason in
// error, when the file cannot be written.
bool WritePngFile(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error);

}  // namespace mh
