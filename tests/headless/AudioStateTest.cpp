/*
 * Writes generated silent WAV files as assets, loads them as clips and checks their length, the
 * refusal of a damaged one, and how a source's play position follows pitch and looping. The
 * playback test steps frames of 0.1 seconds, so each expected position can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// A minimal 16-bit PCM WAV of the given length.
std::string Wav(int rate, int channels, int frames) {
    // Bytes go out lowest first, as WAV requires, whatever the host's byte order.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xff);
        s += char(v >> 8);
    };
    uint32_t dataBytes = uint32_t(frames * channels * 2);
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, plus the
    // samples.
    u32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, uint16_t(channels));
    u32(s, uint32_t(rate));
    u32(s, uint32_t(rate * channels * 2));
    u16(s, uint16_t(channels * 2));
    u16(s, 16);
    s += "data";
    u32(s, dataBytes);
    s.append(dataBytes, '\0');
    return s;
}

TEST_F(WorldTest, WavClipKnowsItsLengthAndDamagedOnesAreRefused) {
    WriteAsset("sounds/half.wav", Wav(8000, 2, 4000));
    const AudioClip* clip = Assets::Load<AudioClip>("sounds/half.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    // Carries the RIFF and WAVE tags but no format or data chunk.
    WriteAsset("sounds/bad.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(Assets::Load<AudioClip>("sounds/bad.wav"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds/bad.wav"));
}

TEST_F(WorldTest, SourcePlaysForTheClipLengthScaledByPitch) {
    WriteAsset("sounds/one.wav", Wav(1000, 1, 1000));  // one second
    auto* source = world.CreateEntity("speaker")->AddComponent<AudioSource>();
    source->clip = Assets::Load<AudioClip>("sounds/one.wav");
    source->pitch = 2;
    RunFrames(1, 0.1f);  // Start
    source->Play();
    // Four frames of 0.1 at pitch 2 reach 0.8 of the one-second clip; the fifth reaches its end.
    RunFrames(4, 0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.8f, 1e-4);
    RunFrames(1, 0.1f);
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    // Six frames advance 1.2 seconds, which wraps to 0.2.
    RunFrames(6, 0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-4);
}

}  // namespace
}  // namespace mh
