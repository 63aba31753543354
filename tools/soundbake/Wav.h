#pragma once
// 16-bit PCM WAV files: what the baker writes, and reads back to measure.

#include <cstdint>
#include <string>
#include <vector>

namespace mh::soundbake {

struct PcmSound {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // interleaved

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

// Rounds to the nearest step; anything beyond full scale is held at it.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);

std::vector<uint8_t> EncodeWav(const PcmSound& sound);
// Reads the format EncodeWav writes (and any 16-bit PCM WAV); throws SoundError naming file otherwise.
PcmSound DecodeWav(const std::vector<uint8_t>& bytes, const std::string& file);

// Writes through a temporary file beside the target and renames it into place, so a reader (or a parallel
// build in another build folder) never sees half a file. Creates the folder. Throws SoundError.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBinaryFile(const std::string& path);

}  // namespace mh::soundbake
