// The Ogg Vorbis files the music bakes to, read back through the game's own clip loader and stream: as
// long as what was rendered to the frame, in the same place, the same bytes every time, and a real piece
// still looping without a seam once it has been through the encoder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/audio/AudioClip.h"
#include "tools/soundbake/Analysis.h"
#include "tools/soundbake/Ogg.h"
#include "tools/soundbake/SoundBake.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {
namespace {

// Three tones that share no period, a little different per channel, so that decoded samples only match
// the originals when they sit on exactly the same frames.
PcmSound Chord(int channels, int sampleRate, size_t frames) {
    PcmSound sound{channels, sampleRate, {}};
    for (size_t f = 0; f < frames; ++f) {
        double t = double(f) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            double v = 0.2 * std::sin(2 * M_PI * 311.1 * t + c) + 0.15 * std::sin(2 * M_PI * 467.3 * t) +
                       0.1 * std::sin(2 * M_PI * 1013.7 * t * (1 + 0.01 * c));
            sound.samples.push_back(int16_t(std::lround(v * 32767)));
        }
    }
    return sound;
}

// Everything a stream yields from where it stands until it runs dry, read in the backend's sort of chunks.
std::vector<int16_t> ReadToEnd(AudioStream& stream, int channels) {
    std::vector<int16_t> out, chunk(4096 * size_t(channels));
    while (size_t got = stream.Read(chunk.data(), 4096))
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(got * size_t(channels)));
    return out;
}

// Signal against the difference, in dB.
double SignalToErrorDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
    double signal = 0, error = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        signal += double(original[i]) * original[i];
        error += (double(decoded[i]) - original[i]) * (double(decoded[i]) - original[i]);
    }
    return 10 * std::log10(signal / std::max(error, 1.0));
}

struct LastPage {
    int64_t granule = -1;
    bool endOfStream = false;
    uint32_t serial = 0;
};

LastPage ReadLastPage(const std::vector<uint8_t>& b) {
    LastPage page;
    for (size_t at = b.size() - 27; at-- > 0;) {
        if (std::memcmp(b.data() + at, "OggS", 4) != 0) continue;
        for (int i = 7; i >= 0; --i)
            page.granule = (page.granule << 8) | b[at + 6 + size_t(i)];
        page.endOfStream = (b[at + 5] & 4) != 0;
        std::memcpy(&page.serial, b.data() + at + 14, 4);
        return page;
    }
    return page;
}

TEST(Ogg, TheGameReadsBackEveryFrameInItsPlace) {
    struct Case {
        int channels, rate;
        size_t frames;
        bool streams;
    } cases[] = {
        {1, 22050, 700, false},            // shorter than one Vorbis block
        {2, 44100, 44101, false},          // not a whole number of blocks
        {2, 44100, 44100 * 21 / 2, true},  // long enough to stream by itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.frames) + " frames");
        PcmSound sound = Chord(c.channels, c.rate, c.frames);
        std::vector<uint8_t> bytes = EncodeOgg(sound);
        LastPage last = ReadLastPage(bytes);
        EXPECT_EQ(last.granule, int64_t(c.frames));
        EXPECT_TRUE(last.endOfStream);

        std::string error;
        std::unique_ptr<AudioClip> clip = AudioClip::FromBytes(bytes, std::nullopt, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), c.rate);
        EXPECT_EQ(clip->frameCount(), c.frames);
        EXPECT_EQ(clip->streaming(), c.streams);
        EXPECT_EQ(clip->samples().size(), c.streams ? 0 : c.frames * size_t(c.channels));

        std::vector<int16_t> decoded = ReadToEnd(*clip->OpenStream(), c.channels);
        ASSERT_EQ(decoded.size(), sound.samples.size());
        EXPECT_GT(SignalToErrorDb(sound.samples, decoded), 20);
        // The baker's own reader, for the measure command, agrees with the game's.
        EXPECT_EQ(DecodeOgg(bytes, "x.ogg").samples, decoded);
    }
}

TEST(Ogg, SameSoundSameBytes) {
    PcmSound sound = Chord(2, 44100, 30000);
    std::vector<uint8_t> first = EncodeOgg(sound);
    EXPECT_EQ(EncodeOgg(sound), first);
    EXPECT_EQ(ReadLastPage(first).serial, uint32_t(kOggSerial));
    // A different take is not the same file: the bytes follow the sound and the quality.
    sound.samples[1000] += 3000;
    EXPECT_NE(EncodeOgg(sound), first);
    EXPECT_NE(EncodeOgg(Chord(2, 44100, 30000), 0.1f), first);
}

TEST(Ogg, WhatCannotBeEncodedOrReadIsAnError) {
    EXPECT_THROW(EncodeOgg(PcmSound{2, 44100, {}}), std::invalid_argument);
    EXPECT_THROW(EncodeOgg(Chord(1, 44100, 100), 2.f), std::invalid_argument);
    PcmSound three{3, 44100, std::vector<int16_t>(300)};
    EXPECT_THROW(EncodeOgg(three), std::invalid_argument);

    std::vector<uint8_t> truncated = EncodeOgg(Chord(2, 44100, 20000));
    truncated.resize(truncated.size() / 10);
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{'R', 'I', 'F', 'F'}, truncated}) {
        try {
            DecodeOgg(bytes, "broken.ogg");
            FAIL() << "no error";
        } catch (const SoundError& e) {
            EXPECT_STREQ(e.what(), "broken.ogg: not an Ogg Vorbis file");
        }
    }
}

TEST(Ogg, AGamePieceStillLoopsWithoutASeamOnceEncoded) {
    // A slow ambient piece: its pads and reverb run smoothly through the seam, so padding or missing
    // frames there stand out at once (under a battle piece's drums they could hide).
    PcmSound rendered = BakeSource(std::string(MURKHOLD_SOURCE_ASSETS) + "/sound/music/level1_ambient.score");
    std::string error;
    std::unique_ptr<AudioClip> clip = AudioClip::FromBytes(EncodeOgg(rendered), std::nullopt, error);
    ASSERT_NE(clip, nullptr) << error;
    ASSERT_TRUE(clip->streaming());
    EXPECT_EQ(clip->frameCount(), rendered.frames());

    // The way the backend loops a stream: read to the end, rewind, read on.
    std::unique_ptr<AudioStream> stream = clip->OpenStream();
    PcmSound decoded{2, 44100, ReadToEnd(*stream, 2)};
    ASSERT_EQ(decoded.frames(), rendered.frames());
    stream->Rewind();
    std::vector<int16_t> again = ReadToEnd(*stream, 2);
    EXPECT_EQ(again, decoded.samples);

    LoopSeam seam = MeasureLoopSeam(decoded);
    EXPECT_LT(seam.jumpRatio, 1.5);
    EXPECT_LT(seam.bendRatio, 1.5);
    // And it is the same music on both sides of the seam, not just a smooth join.
    size_t edge = 4410 * 2;
    std::vector<int16_t> renderedEdges(rendered.samples.end() - long(edge), rendered.samples.end()),
        decodedEdges(decoded.samples.end() - long(edge), decoded.samples.end());
    renderedEdges.insert(renderedEdges.end(), rendered.samples.begin(),
                         rendered.samples.begin() + long(edge));
    decodedEdges.insert(decodedEdges.end(), decoded.samples.begin(), decoded.samples.begin() + long(edge));
    EXPECT_GT(SignalToErrorDb(renderedEdges, decodedEdges), 15);
}

}  // namespace
}  // namespace mh::soundbake
