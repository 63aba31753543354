// The WAV files the baker writes: their header, byte for byte, and that the game's own loader reads them.

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "support/TestWorld.h"
#include "tools/soundbake/SoundError.h"
#include "tools/soundbake/Wav.h"

namespace mh::soundbake {
namespace {

// The lowest byte comes first, so the bytes 44 AC 00 00 (hex) give 44100. Indexing is unchecked:
// the caller makes sure that at + 3 lies inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

TEST(Wav, HeaderOfSixteenBitPcm) {
    PcmSound sound{2, 44100, {1, -1, 32767, -32768, 0, 256}};
    std::vector<uint8_t> b = EncodeWav(sound);
    // An ASSERT, because the reads below index without bounds checks. Six samples of two bytes
    // follow the 44-byte header.
    ASSERT_EQ(b.size(), 44u + 12u);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes: 56 - 8 = 48.
    EXPECT_EQ(U32(b, 4), 36u + 12u);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1u);  // PCM
    EXPECT_EQ(U16(b, 22), 2u);
    EXPECT_EQ(U32(b, 24), 44100u);
    EXPECT_EQ(U32(b, 28), 44100u * 4);  // bytes a second
    EXPECT_EQ(U16(b, 32), 4u);          // bytes a frame
    EXPECT_EQ(U16(b, 34), 16u);
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), 12u);
    EXPECT_EQ(U16(b, 44), 1u);
    // Sample k starts at byte 44 + 2k, so this is sample 1: -1 in two's complement.
    EXPECT_EQ(U16(b, 46), 0xffffu);
    EXPECT_EQ(U16(b, 50), 0x8000u);
    EXPECT_EQ(U16(b, 54), 0x0100u);
}

TEST(Wav, TheGameReadsWhatTheBakerWrites) {
    for (int channels : {1, 2}) {
        PcmSound sound{channels, 44100, {}};
        // 4410 frames at 44100 a second last 0.1 s. Neighbouring samples differ, so swapped
        // channels or a shifted start would show.
        for (int i = 0; i < 4410 * channels; ++i)
            sound.samples.push_back(int16_t((i * 37) % 20000 - 10000));
        std::string error;
        std::unique_ptr<AudioClip> clip = AudioClip::FromWav(EncodeWav(sound), error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->channels(), channels);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_EQ(clip->frameCount(), 4410u);
        EXPECT_FLOAT_EQ(clip->length(), 0.1f);
        EXPECT_EQ(clip->samples(), sound.samples);
        // And the baker's own reader, which the measure command uses.
        EXPECT_EQ(DecodeWav(EncodeWav(sound), "x.wav").samples, sound.samples);
    }
}

TEST(Wav, SamplesRoundToTheNearestStepAndHoldAtFullScale) {
    std::vector<int16_t> pcm = ToPcm16({0.f, 0.5f, -0.5f, 1.f, -1.f, 1.5f, -1.5f, 0.00002f, 0.00001f});
    // Full scale is 32767: 0.5 gives 16383.5, which rounds away from zero to 16384, and 0.00002
    // gives 0.66, so 1. Beyond full scale the values stop at the int16_t limits.
    EXPECT_EQ(pcm, (std::vector<int16_t>{0, 16384, -16384, 32767, -32767, 32767, -32768, 1, 0}));
}

TEST(Wav, WritingReplacesTheFileWhole) {
    test::TempDir dir;
    std::string path = (dir.path() / "deep/folder/x.wav").string();
    WriteFileAtomically(path, {1, 2, 3});
    // Shorter than the first write, so a file overwritten in place would still end in the old 3.
    WriteFileAtomically(path, {4, 5});
    EXPECT_EQ(ReadBinaryFile(path), (std::vector<uint8_t>{4, 5}));
    // A single entry means that no temporary file stays behind beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "deep/folder"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Wav, DamagedFilesAreNamedInTheError) {
    try {
        // The tag is right but nothing follows it. The name passed in serves only to start the
        // message.
        DecodeWav({'R', 'I', 'F', 'F'}, "broken.wav");
        FAIL() << "no error";
    } catch (const SoundError& e) {
        EXPECT_STREQ(e.what(), "broken.wav: not a WAV file");
    }
}

}  // namespace
}  // namespace mh::soundbake
