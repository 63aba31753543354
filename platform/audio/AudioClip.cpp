/*
 * Turns WAV or Ogg Vorbis bytes into a clip and hands out readers over its frames. Loading reads
 * the file, follows a JSON descriptor to the sound it names, then picks the decoder by the leading
 * bytes. A clip ends up holding either decoded samples or, for a streaming Ogg, the compressed
 * bytes. Readers share that data through shared pointers and keep a position of their own, so
 * several can play one clip at once. Failures below LoadFromFile travel up as a null result with a
 * reason, and LoadFromFile logs it under the file at fault.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/audio/OggVorbis.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/Log.h"

namespace mh {

namespace {

// Builds the little-endian value byte by byte, so neither the alignment of p nor the byte order of
// the machine matters: 44 AC 00 00 gives 68 + 172 * 256 = 44100.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The size is compared first, so a file shorter than the magic is a plain mismatch and memcmp
// stays inside the buffer.
bool StartsWith(const std::vector<uint8_t>& b, const char* magic) {
    size_t n = std::strlen(magic);
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// On failure bytes keeps its old content. The reason may come back empty, which LoadFromFile
// reports as "missing".
bool ReadBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::string text;
    if (ReadFileBytes(path, kMaxClipFileBytes, text, error) != FileReadStatus::Read) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

bool RateSupported(long rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

std::string RateRange() {
    return std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz";
}

class PcmStream final : public AudioStream {
public:
    PcmStream(std::shared_ptr<const std::vector<int16_t>> samples, int channels)
        : samples_(std::move(samples)), channels_(size_t(channels)) {}
    size_t Read(int16_t* out, size_t frames) override {
        // Zero channels give zero frames instead of a division by zero.
        size_t total = channels_ ? samples_->size() / channels_ : 0;
        // pos_ stays at or below total because n is capped here, so the unsigned subtraction
        // cannot wrap.
        size_t n = std::min(frames, total - pos_);
        std::copy_n(samples_->data() + pos_ * channels_, n * channels_, out);
        pos_ += n;
        return n;
    }
    void Rewind() override { pos_ = 0; }

private:
    std::shared_ptr<const std::vector<int16_t>> samples_;
    size_t channels_;
    size_t pos_ = 0;
};

// One shared empty buffer, so samples_ is not null even on a new clip and samples() can
// dereference it without a check.
const std::shared_ptr<const std::vector<int16_t>>& NoSamples() {
    static const auto empty = std::make_shared<const std::vector<int16_t>>();
    return empty;
}

// What a clip descriptor says.
struct ClipDescriptor {
    std::string file;
    // Empty when the descriptor does not mention streaming, which leaves the choice to FromBytes;
    // an explicit false forbids streaming even for a long file.
    std::optional<bool> streaming;
    void Fields(FieldVisitor& v) {
        v("file", file);
        if (v.Has("streaming")) {
            bool s = false;
            v("streaming", s);
            streaming = s;
        }
    }
};

}  // namespace

AudioClip::AudioClip() : samples_(NoSamples()) {
    static std::atomic<uint64_t> nextId{1};
    id_ = nextId++;
}

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& b, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0, format = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Walks the chunks: a 4-byte tag, a 4-byte size, then the body. Unknown chunks are skipped.
    // Nothing is decoded until the walk ends, so the format and data chunks may come in either
    // order.
    while (pos + 8 <= b.size()) {
        uint32_t size = U32(&b[pos + 4]);
        size_t body = pos + 8;
        if (size > b.size() - body) size = uint32_t(b.size() - body);  // a truncated last chunk
        // The fields read below reach to byte 15 of the body. A shorter format chunk is ignored,
        // leaving format at 0, which is refused after the loop.
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            format = U16(&b[body]);
            channels = U16(&b[body + 2]);
            rate = int(U32(&b[body + 4]));
            bits = U16(&b[body + 14]);
            // WAVE_FORMAT_EXTENSIBLE (as recorders and OpenAL's wave writer write it): the real format is
            // the first two bytes of the sub-format GUID.
            if (format == 0xFFFE && size >= 40) format = U16(&b[body + 24]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            data = &b[body];
            dataSize = size;
        }
        // Chunks are padded to an even length, and the padding is not counted in size: a 5-byte
        // body moves on by 6.
        pos = body + size + (size & 1);
    }
    // Passing this check also guarantees that bytesPerFrame below is not zero.
    if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2) {
        error = "only 8- or 16-bit PCM WAV with one or two channels is supported";
        return nullptr;
    }
    if (!RateSupported(rate)) {
        error = "sample rate " + std::to_string(rate) + " is not from " + RateRange();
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
    // The division drops an incomplete last frame: 4003 bytes of 16-bit stereo at 4 bytes a frame
    // make 1000 frames.
    clip->frames_ = dataSize / bytesPerFrame;
    auto samples = std::make_shared<std::vector<int16_t>>(clip->frames_ * size_t(channels));
    // 8-bit samples are unsigned around 128 and are widened to the 16-bit range: 0 becomes -32768,
    // 128 becomes 0 and 255 becomes 32512.
    for (size_t i = 0; i < samples->size(); ++i) {
        (*samples)[i] = bits == 16 ? int16_t(U16(data + i * 2)) : int16_t((int(data[i]) - 128) << 8);
    }
    clip->samples_ = std::move(samples);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromOgg(std::vector<uint8_t> bytes, bool streaming,
                                              std::string& error) {
    // Held in a shared buffer so that the decoder and a streaming clip can use the same bytes
    // without a second copy.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    OggVorbisInfo info;
    std::unique_ptr<AudioStream> decoder = OpenOggVorbis(shared, info, error);
    if (!decoder) return nullptr;
    // The header's rate and the last page's length are claims: checked before a buffer is sized by them.
    if (!RateSupported(info.sampleRate)) {
        error = "sample rate " + std::to_string(info.sampleRate) + " is not from " + RateRange();
        return nullptr;
    }
    // Only whole decoding sizes a buffer by the frame count, so a streaming clip is not held to
    // this limit.
    if (!streaming && info.frames > kMaxDecodedClipFrames) {
        error = "more than " + std::to_string(kMaxDecodedClipFrames) +
                " frames to decode whole (a clip that long streams)";
        return nullptr;
    }
    auto clip = std::unique_ptr<AudioClip>(new AudioClip());
    clip->channels_ = info.channels;
    clip->sampleRate_ = info.sampleRate;
    clip->frames_ = info.frames;
    clip->streaming_ = streaming;
    // The decoder opened above only validated the bytes and supplied the header values; playback
    // opens its own through OpenStream.
    if (streaming) {
        clip->encoded_ = std::move(shared);
        return clip;
    }
    auto samples = std::make_shared<std::vector<int16_t>>(clip->frames_ * size_t(clip->channels_));
    size_t got = decoder->Read(samples->data(), clip->frames_);
    // A short read alone does not tell the end of the clip from damage, so the decoder is asked
    // before the count is accepted.
    if (decoder->failed()) {
        error = "Ogg Vorbis data is damaged";
        return nullptr;
    }
    // The container's length and the decoded one agree for sound files; trust what was decoded.
    clip->frames_ = got;
    samples->resize(got * size_t(clip->channels_));
    clip->samples_ = std::move(samples);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, std::optional<bool> streaming,
                                                std::string& error) {
    if (StartsWith(bytes, "OggS")) {
        if (streaming) return FromOgg(std::move(bytes), *streaming, error);
        // Opening reads only the headers and the last page, so measuring first costs little.
        auto clip = FromOgg(bytes, true, error);
        // A failed opening returns null with error already set. A 12-second file is returned as
        // the streaming clip just made; one of exactly 10 seconds is decoded below.
        if (!clip || clip->length() > kStreamLongerThanSeconds) return clip;
        return FromOgg(std::move(bytes), false, error);
    }
    if (StartsWith(bytes, "RIFF")) {
        auto clip = FromWav(bytes, error);
        // A WAV is decoded either way; marked streaming, the backend still feeds it in chunks.
        if (clip) clip->streaming_ = streaming.value_or(false);
        return clip;
    }
    error = "neither a WAV nor an Ogg Vorbis file";
    return nullptr;
}

std::unique_ptr<AudioClip> AudioClip::LoadFromFile(const AssetFile& file) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadBytes(file.fullPath, bytes, why)) {
        Log::Error(file.path + ": cannot be read (" + (why.empty() ? "missing" : why) + ")");
        return nullptr;
    }
    std::optional<bool> streaming;
    std::string source = file.path;
    // A descriptor is recognised by its first visible character, a brace, which neither sound
    // format starts with.
    auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t c) { return !std::isspace(int(c)); });
    if (first != bytes.end() && *first == '{') {
        ClipDescriptor d;
        if (!Assets::ReadJsonFields(file, [&d](FieldVisitor& v) { d.Fields(v); })) return nullptr;
        std::filesystem::path full = Assets::Resolve(d.file);
        if (d.file.empty() || full.empty()) {
            Log::Error(file.path + ": file: sound " + (d.file.empty() ? "(none)" : d.file) + " is missing");
            return nullptr;
        }
        // Replaces the descriptor's text with the sound's bytes. Only one step is followed: a
        // descriptor naming another descriptor fails in FromBytes as an unknown format.
        if (!ReadBytes(full, bytes, why)) {
            Log::Error(d.file + ": cannot be read (" + (why.empty() ? "missing" : why) + ")");
            return nullptr;
        }
        streaming = d.streaming;
        source = d.file;
    }
    std::string error;
    auto clip = FromBytes(std::move(bytes), streaming, error);
    if (!clip) {
        Log::Error(source + ": " + error);
        return nullptr;
    }
    // The name comes from the asset that was asked for, not from the sound a descriptor points to:
    // dungeon.json gives "dungeon" whatever its file field says.
    clip->name_ = std::filesystem::path(file.path).stem().string();
    return clip;
}

std::unique_ptr<AudioStream> AudioClip::OpenStream() const {
    // Tests encoded_ rather than streaming_, because a WAV marked streaming still holds decoded
    // samples and is read from those.
    if (encoded_) {
        OggVorbisInfo info;
        std::string error;
        if (auto stream = OpenOggVorbis(encoded_, info, error)) return stream;
        // The bytes opened when the clip was made; a stream that will not open now plays as silence.
        return std::make_unique<PcmStream>(NoSamples(), channels_);
    }
    return std::make_unique<PcmStream>(samples_, channels_);
}

}  // namespace mh
