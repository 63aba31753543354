/*
 * Encodes 16-bit PCM to Ogg Vorbis in memory and reads it back. EncodeOgg checks its input and
 * makes a VorbisEncoder for a single Encode call: header packets first, then blocks of samples,
 * then an end mark, with each packet passing through the Ogg stream into bytes_. DecodeOgg hands
 * libvorbisfile callbacks over a byte vector and pulls samples until the reported total is
 * reached. The frame count ties the two together: the encoder stamps it on the last packet, and
 * the decoder sizes its buffer by it.
 */
#include "tools/soundbake/Ogg.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

namespace {

// libvorbis state in the order it has to be torn down, so that a throw half way leaks nothing.
class VorbisEncoder {
public:
    VorbisEncoder(int channels, int sampleRate, float quality) {
        vorbis_info_init(&info_);
        // libvorbis would take more channels, but the game plays only mono and stereo.
        if (channels < 1 || channels > 2 ||
            vorbis_encode_init_vbr(&info_, channels, sampleRate, quality) != 0) {
            // A constructor that throws gets no destructor call, so the info must be cleared here.
            vorbis_info_clear(&info_);
            throw std::invalid_argument("Ogg Vorbis cannot encode " + std::to_string(channels) +
                                        " channels at " + std::to_string(sampleRate) + " Hz, quality " +
                                        std::to_string(quality));
        }
        vorbis_comment_init(&comment_);
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, kOggSerial);
    }
    ~VorbisEncoder() {
        ogg_stream_clear(&stream_);
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    // The libvorbis structures point at each other (the block at the dsp state, that at the info),
    // so a copy would refer to the old object and free its memory twice.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    // Good for one sound: ended_ stays set and bytes_ is moved out, so another sound needs a new
    // encoder.
    std::vector<uint8_t> Encode(const PcmSound& sound) {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
        ogg_stream_packetin(&stream_, &identification);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &codebooks);
        // The audio must begin on a page of its own after the headers.
        WritePages(true);

        const size_t channels = size_t(sound.channels), frames = sound.frames();
        constexpr size_t kChunk = 4096;
        for (size_t at = 0; at < frames; at += kChunk) {
            size_t n = std::min(kChunk, frames - at);
            float** buffer = vorbis_analysis_buffer(&dsp_, int(n));
            // Parts the interleaved samples into one buffer per channel and scales them: -32768
            // becomes -1, and 32767 stays just under 1.
            for (size_t c = 0; c < channels; ++c)
                for (size_t f = 0; f < n; ++f)
                    buffer[c][f] = float(sound.samples[(at + f) * channels + c]) / 32768.f;
            vorbis_analysis_wrote(&dsp_, int(n));
            Drain(frames);
        }
        // Zero samples mark the end of the input. libvorbis then releases the blocks it was still
        // holding back, and the Drain after this collects them.
        vorbis_analysis_wrote(&dsp_, 0);
        Drain(frames);
        WritePages(true);
        if (!ended_)
            throw std::logic_error("the Vorbis encoder stopped before frame " + std::to_string(frames));
        return std::move(bytes_);
    }

private:
    void Drain(size_t frames) {
        ogg_packet packet;
        // Nothing may follow the end-of-stream packet, so both loops stop at ended_ and leave any
        // later block unread.
        while (!ended_ && vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            while (!ended_ && vorbis_bitrate_flushpacket(&dsp_, &packet)) {
                // The stream ends with the first packet that reaches the last frame. Its block is padded
                // past it; the granule position of the final page says where the sound really ends, and
                // decoders cut the padding there. libvorbis already counts so, but a loop that came back
                // longer or shorter would click on every pass, so it is not left to the library.
                if (packet.e_o_s || packet.granulepos >= ogg_int64_t(frames)) {
                    // With 5000 frames, a last packet reaching 5120 is set back to 5000, and a
                    // decoder drops the 120 extra.
                    packet.granulepos = ogg_int64_t(frames);
                    packet.e_o_s = 1;
                    ended_ = true;
                }
                ogg_stream_packetin(&stream_, &packet);
                WritePages(false);
            }
        }
    }

    // Without flush a page comes out only once enough data has gathered or the stream ends. The
    // page points into the stream's own memory, so its bytes are copied before the next call.
    void WritePages(bool flush) {
        ogg_page page;
        while ((flush ? ogg_stream_flush(&stream_, &page) : ogg_stream_pageout(&stream_, &page)) != 0) {
            bytes_.insert(bytes_.end(), page.header, page.header + page.header_len);
            bytes_.insert(bytes_.end(), page.body, page.body + page.body_len);
        }
    }

    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    bool ended_ = false;
    std::vector<uint8_t> bytes_;
};

// --- Reading back from memory ---------------------------------------------------------------------------

struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Follows fread: whole items only, and a short count at the end. With 10 bytes left, size 4 and
// count 5, it copies 2 items and moves on 8 bytes.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    size_t n = std::min(count, (m->bytes->size() - m->pos) / size);
    std::memcpy(out, m->bytes->data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(m->pos)
                                            : ogg_int64_t(m->bytes->size());
    // The end itself is a valid position, which libvorbisfile seeks to for the length. A refused
    // seek leaves pos alone, so pos never passes the size and the subtraction in MemoryRead cannot
    // wrap.
    if (base + offset < 0 || base + offset > ogg_int64_t(m->bytes->size())) return -1;
    m->pos = size_t(base + offset);
    return 0;
}

long MemoryTell(void* source) {
    return long(static_cast<Memory*>(source)->pos);
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const PcmSound& sound, float quality) {
    if (sound.frames() == 0) throw std::invalid_argument("Ogg Vorbis needs at least one frame to encode");
    // libvorbis would quietly clamp a quality out of its range.
    if (!(quality >= -0.1f && quality <= 1.f))
        throw std::invalid_argument("Vorbis quality " + std::to_string(quality) + " is outside -0.1 to 1");
    VorbisEncoder encoder(sound.channels, sound.sampleRate, quality);
    return encoder.Encode(sound);
}

PcmSound DecodeOgg(const std::vector<uint8_t>& bytes, const std::string& file) {
    Memory memory{&bytes};
    OggVorbis_File vf;
    // There is no close callback because the bytes belong to the caller.
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
        throw SoundError(file, 0, "not an Ogg Vorbis file");
    PcmSound sound;
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    bool ok = info && info->channels > 0 && total >= 0;
    if (ok) {
        sound.channels = info->channels;
        sound.sampleRate = int(info->rate);
        sound.samples.resize(size_t(total) * size_t(sound.channels));
        size_t have = 0;
        while (ok && have < sound.samples.size()) {
            int link = 0;
            // Two bytes a sample for what is still missing, at most 64 KiB a call, so ov_read
            // cannot write past the buffer.
            size_t wantBytes = std::min<size_t>((sound.samples.size() - have) * 2, 1 << 16);
            long got = ov_read(&vf, reinterpret_cast<char*>(sound.samples.data() + have), int(wantBytes),
                               std::endian::native == std::endian::big ? 1 : 0, 2, 1, &link);
            // Zero is the end of the data: what was read so far is kept and the buffer cut to it.
            // A negative result is an error and ends in the throw below.
            if (got == 0) break;
            ok = got > 0;
            if (ok) have += size_t(got) / 2;
        }
        sound.samples.resize(have);
    }
    ov_clear(&vf);
    if (!ok) throw SoundError(file, 0, "the Ogg Vorbis data is damaged");
    return sound;
}

}  // namespace mh::soundbake
