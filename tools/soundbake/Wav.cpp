#include "tools/soundbake/Wav.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

namespace {

// Low byte first, and only the low 16 bits count: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(tag[i]));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double v = std::round(double(samples[i]) * 32767.0);
        // The clamp must come before the cast, which is undefined for a double outside the range.
        // 1.0 gives 32767, -1.0 gives -32767 and -1.5 is held at -32768.
        out[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

std::vector<uint8_t> EncodeWav(const PcmSound& sound) {
    const uint32_t dataBytes = uint32_t(sound.samples.size() * 2);
    const uint32_t blockAlign = uint32_t(sound.channels) * 2;
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, uint32_t(sound.channels));
    Put32(b, uint32_t(sound.sampleRate));
    // Bytes per second: 44100 Hz in stereo is 44100 * 4 = 176400.
    Put32(b, uint32_t(sound.sampleRate) * blockAlign);
    Put16(b, blockAlign);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : sound.samples)
        Put16(b, uint16_t(s));
    return b;
}

PcmSound DecodeWav(const std::vector<uint8_t>& bytes, const std::string& file) {
    auto fail = [&](const std::string& why) { throw SoundError(file, 0, why); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4))
        fail("not a WAV file");
    PcmSound sound;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = Get32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        // The loop condition guarantees that the subtraction cannot wrap.
        if (size > bytes.size() - at - 8) fail("a chunk runs past the end of the file");
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (Get16(body) != 1 || Get16(body + 14) != 16) fail("only 16-bit PCM is read");
            sound.channels = Get16(body + 2);
            sound.sampleRate = int(Get32(body + 4));
            // Zero channels counts as no format, so a data chunk after it is refused.
            haveFormat = sound.channels > 0;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!haveFormat) fail("no format before the samples");
            // An odd last byte is dropped.
            sound.samples.resize(size / 2);
            for (size_t i = 0; i < sound.samples.size(); ++i)
                sound.samples[i] = int16_t(Get16(body + 2 * i));
            return sound;
        }
        // Chunks start at even offsets and the padding byte is not in the size: a size of 5 moves
        // on by 14.
        at += 8 + size + (size & 1);
    }
    fail("no samples");
    return sound;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path target(path);
    std::error_code ec;
    // An error here is not tested, because opening the temporary file then fails and reports it.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::path temp = target;
    // The process id keeps parallel writers of one target apart.
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw SoundError(path, 0, "cannot write file");
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw SoundError(path, 0, "cannot write file");
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw SoundError(path, 0, "cannot write file");
    }
}

std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SoundError(path, 0, "cannot open file");
    // Stream buffer iterators read raw bytes; istream_iterator would skip whitespace.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace mh::soundbake
