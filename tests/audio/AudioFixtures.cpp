/*
 * Synthesises a tone and packs 16-bit samples into strings that hold complete WAV or Ogg Vorbis
 * files. Samples are interleaved throughout: channel c of frame f sits at f * channels + c, and
 * the output of Tone can go straight into either packer. Nothing touches the disk; the caller
 * decides where the bytes go.
 */
#include "audio/AudioFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <stdexcept>

namespace mh::test {

// The peak of 12000 stays well inside the 16-bit range. Channel c runs 7 * c frames ahead of the
// first, so swapped or merged channels would show.
std::vector<int16_t> Tone(int rate, int channels, int frames) {
    std::vector<int16_t> out(size_t(frames) * size_t(channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[size_t(f * channels + c)] =
                int16_t(12000 * std::sin(2 * 3.14159265 * 440 * (f + 7 * c) / double(rate)));
    return out;
}

std::string Wav(int rate, int channels, const std::vector<int16_t>& samples, bool extensible) {
    // WAV numbers are little-endian; writing them byte by byte gives that order on any machine.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xff);
        s += char(v >> 8);
    };
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 8 + 16 for the format chunk and
    // 8 for the data header make 36. The extensible format chunk is 24 bytes longer, hence 60.
    u32(s, (extensible ? 60 : 36) + dataBytes);
    s += "WAVEfmt ";
    u32(s, extensible ? 40 : 16);
    u16(s, extensible ? 0xFFFE : 1);
    u16(s, uint16_t(channels));
    u32(s, uint32_t(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    u32(s, uint32_t(rate * channels * 2));
    u16(s, uint16_t(channels * 2));
    u16(s, 16);
    if (extensible) {
        u16(s, 22);                     // extension size
        u16(s, 16);                     // valid bits
        u32(s, channels == 1 ? 4 : 3);  // speakers: centre, or left and right
        u16(s, 1);                      // sub-format: PCM, then the rest of its GUID
        for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            s += char(b);
    }
    s += "data";
    u32(s, dataBytes);
    for (int16_t v : samples)
        u16(s, uint16_t(v));
    return s;
}

// Samples pass through the encoder as blocks, then packets, then Ogg pages, and finished pages are
// appended to the result.
std::string Ogg(int rate, int channels, const std::vector<int16_t>& samples) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.2f) != 0)
        throw std::runtime_error("vorbis encoder setup");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    std::string out;
    ogg_page page;
    auto appendPage = [&out, &page] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces the headers out even on a part-filled page, because Vorbis wants the audio
    // to begin on a fresh page.
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage();

    // Takes every block the encoder has ready and turns it into packets. Only pages that are full
    // enough come out here; the rest wait in the stream for later packets or the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                    appendPage();
            }
        }
    };
    size_t frames = samples.size() / size_t(channels);
    for (size_t at = 0; at < frames; at += 1024) {
        size_t n = std::min<size_t>(1024, frames - at);
        // The encoder wants one float array per channel, within -1 to 1, so the interleaved
        // samples are split up and divided by 32768.
        float** buffer = vorbis_analysis_buffer(&vd, int(n));
        for (size_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = float(samples[(at + f) * size_t(channels) + size_t(c)]) / 32768.f;
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Writing zero frames marks the end of the input. The encoder then finishes its last partial
    // block and records the exact length, which lets a decoder report 16537 frames rather than a
    // whole number of blocks.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage();

    // Torn down from the user to the used: the block refers to the encoder state, and that state
    // to the info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace mh::test
