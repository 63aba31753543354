/*
 * Turns WAV files into clips of 16-bit samples. LoadFromFile reads the whole file into memory,
 * passes the bytes to FromWav and names the clip after the file; FromWav walks the chunks, checks
 * the format it found and converts the samples. A failure gives null, with the reason in error
 * from FromWav and in the log from LoadFromFile.
 */
#include "platform/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Log.h"

namespace mh {

namespace {
// Reads little-endian, as WAV stores numbers, whatever the host's order: 44 AC 00 00 in hex gives
// 44100.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& b, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0, format = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = U32(&b[pos + 4]);
        size_t body = pos + 8;
        if (size > b.size() - body) size = uint32_t(b.size() - body);  // a truncated last chunk
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            format = U16(&b[body]);
            channels = U16(&b[body + 2]);
            rate = int(U32(&b[body + 4]));
            bits = U16(&b[body + 14]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            data = &b[body];
            dataSize = size;
        }
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next header at
        // 26.
        pos = body + size + (size & 1);
    }
    // Without a usable "fmt " chunk format is still 0 and fails here too.
    if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate <= 0) {
        error = "only 8- or 16-bit PCM WAV with one or two channels is supported";
        return nullptr;
    }
    if (!data) {
        error = "WAV file has no sound data";
        return nullptr;
    }
    auto clip = std::unique_ptr<AudioClip>(new AudioClip());
    clip->channels_ = channels;
    clip->sampleRate_ = rate;
    size_t bytesPerFrame = size_t(channels) * size_t(bits / 8);
    // A partial last frame is dropped: 10 bytes of 16-bit stereo, 4 to a frame, make 2 frames.
    size_t frames = dataSize / bytesPerFrame;
    clip->samples_.resize(frames * size_t(channels));
    for (size_t i = 0; i < clip->samples_.size(); ++i) {
        // 8-bit samples are unsigned around 128, so 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        clip->samples_[i] = bits == 16 ? int16_t(U16(data + i * 2)) : int16_t((int(data[i]) - 128) << 8);
    }
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadFromFile(const AssetFile& file) {
    std::ifstream in(file.fullPath, std::ios::binary);
    if (!in) {
        Log::Error(file.path + ": cannot be opened");
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip = FromWav(bytes, error);
    if (!clip) {
        Log::Error(file.path + ": " + error);
        return nullptr;
    }
    clip->name_ = std::filesystem::path(file.path).stem().string();
    return clip;
}

}  // namespace mh
