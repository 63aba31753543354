/*
 * Checks audio clips and sources without a sound device: WAV files are written as assets, loaded
 * as clips, and a source is stepped through frames of fixed length. Playback position is thus
 * plain arithmetic, frame time times pitch, and each expected value can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::Tone;
using test::Wav;
using test::WorldTest;

TEST_F(WorldTest, WavClipKnowsItsLengthAndDamagedOnesAreRefused) {
    // 4000 frames at 8000 per second give the half second expected below.
    WriteAsset("sounds/half.wav", Wav(8000, 2, Tone(8000, 2, 4000)));
    const AudioClip* clip = Assets::Load<AudioClip>("sounds/half.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    WriteAsset("sounds/bad.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(Assets::Load<AudioClip>("sounds/bad.wav"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds/bad.wav"));
}

TEST_F(WorldTest, SourcePlaysForTheClipLengthScaledByPitch) {
    WriteAsset("sounds/one.wav", Wav(1000, 1, Tone(1000, 1, 1000)));  // one second
    auto* source = world.CreateEntity("speaker")->AddComponent<AudioSource>();
    source->clip = Assets::Load<AudioClip>("sounds/one.wav");
    source->pitch = 2;
    RunFrames(1, 0.1f);  // Start
    source->Play();
    RunFrames(4, 0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.8f, 1e-4);
    // The fifth frame brings the position to 5 * 0.1 * 2 = 1.0, the clip's end.
    RunFrames(1, 0.1f);
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    // Six frames advance 1.2 seconds, which wraps round the one-second clip to 0.2.
    RunFrames(6, 0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-4);
}

}  // namespace
}  // namespace mh
