// Ogg Vorbis decoding on libvorbisfile, over bytes held in memory (a clip keeps its file's bytes).

#include "platform/audio/OggVorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace mh {

namespace {

// Shares ownership of the bytes, so they live as long as the decoder. The callbacks keep pos
// between 0 and the size, which MemoryRead needs for its subtraction.
struct MemoryFile {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t pos = 0;
};

// Follows fread: it copies whole items and returns their count. With 10 bytes left, size 4 and
// count 5, it copies 8 bytes and returns 2.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    size_t available = (f->bytes->size() - f->pos) / size;
    size_t n = std::min(count, available);
    std::memcpy(out, f->bytes->data() + f->pos, n * size);
    f->pos += n * size;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(f->pos)
                                            : ogg_int64_t(f->bytes->size());
    ogg_int64_t target = base + offset;
    // The position just past the last byte is allowed, since seeking to the end is how the length
    // is found. A refused seek leaves pos unchanged.
    if (target < 0 || target > ogg_int64_t(f->bytes->size())) return -1;
    f->pos = size_t(target);
    return 0;
}

long MemoryTell(void* source) {
    return long(static_cast<MemoryFile*>(source)->pos);
}

// No close callback, because the decoder owns the memory file and releases it itself.
const ov_callbacks kMemoryCallbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};

// An open Vorbis decoder. Not movable: libvorbisfile keeps a pointer to the memory file.
class VorbisDecoder final : public AudioStream {
public:
    explicit VorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) {
        file_.bytes = std::move(bytes);
    }
    ~VorbisDecoder() {
        // Only a stream that was opened is cleared; libvorbisfile cleans up after a failed open on
        // its own.
        if (open_) ov_clear(&vf_);
    }
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Opens the stream and checks that every chained part has the same layout.
    bool Open(std::string& error) {
        if (ov_open_callbacks(&file_, &vf_, nullptr, 0, kMemoryCallbacks) != 0) {
            error = "not a readable Ogg Vorbis stream";
            return false;
        }
        // Set before the checks below, so that the destructor clears the stream when one of them
        // fails.
        open_ = true;
        vorbis_info* info = ov_info(&vf_, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
            error = "only Ogg Vorbis with one or two channels is supported";
            return false;
        }
        channels_ = info->channels;
        rate_ = int(info->rate);
        // Read counts frames with a single channel count, and callers are told a single rate, so a
        // part that differed would be decoded wrongly or play at the wrong speed.
        for (long link = 1; link < ov_streams(&vf_); ++link) {
            vorbis_info* other = ov_info(&vf_, int(link));
            if (!other || other->channels != channels_ || other->rate != info->rate) {
                error = "chained Ogg Vorbis parts differ in channels or sample rate";
                return false;
            }
        }
        // The total covers all chained parts; it is negative when the length cannot be told.
        ogg_int64_t total = ov_pcm_total(&vf_, -1);
        if (total < 0) {
            error = "Ogg Vorbis stream has no length";
            return false;
        }
        frames_ = size_t(total);
        return true;
    }

    // Fills out with interleaved 16-bit samples and returns the frames written. Fewer than asked
    // means the end of the stream or an error, which failed() tells apart.
    size_t Read(int16_t* out, size_t frames) override {
        size_t done = 0;
        const size_t frameBytes = size_t(channels_) * 2;
        while (done < frames && !failed_) {
            int link = 0;
            // ov_read may return less than it is asked for, hence the loop. The cap fits an int
            // and is a whole number of frames: 40000 stereo frames are 160000 bytes and need at
            // least three calls.
            size_t wantBytes = std::min<size_t>((frames - done) * frameBytes, 1 << 16);
            long got = ov_read(&vf_, reinterpret_cast<char*>(out + done * size_t(channels_)), int(wantBytes),
                               std::endian::native == std::endian::big ? 1 : 0, 2, 1, &link);
            if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
            if (got < 0) {
                // The error sticks: later reads return 0 until Rewind succeeds.
                failed_ = true;
                break;
            }
            if (got == 0) break;
            done += size_t(got) / frameBytes;
        }
        return done;
    }

    void Rewind() override {
        // Cleared first so that a rewind can recover from an earlier read error; a failed seek
        // sets it again.
        failed_ = false;
        if (ov_pcm_seek(&vf_, 0) != 0) failed_ = true;
    }

    bool failed() const override { return failed_; }
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    size_t frames() const { return frames_; }

private:
    MemoryFile file_;
    OggVorbis_File vf_{};
    bool open_ = false;
    bool failed_ = false;
    int channels_ = 0;
    int rate_ = 0;
    size_t frames_ = 0;
};

}  // namespace

std::unique_ptr<AudioStream> OpenOggVorbis(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                           OggVorbisInfo& info, std::string& error) {
    auto decoder = std::make_unique<VorbisDecoder>(std::move(bytes));
    // On failure the decoder is destroyed here and info stays untouched.
    if (!decoder->Open(error)) return nullptr;
    info.channels = decoder->channels();
    info.sampleRate = decoder->rate();
    info.frames = decoder->frames();
    return decoder;
}

}  // namespace mh
