#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/AudioFixtures.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/openal/OpenAlAudio.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// The tests never make a sound: OpenAL Soft's null device mixes and throws the result away.
class OpenAlAudioTest : public test::WorldTest {
protected:
    OpenAlAudioTest() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        WriteAsset("sounds/tone.wav", test::Wav(22050, 1, test::Tone(22050, 1, 22050)));
        WriteAsset("music/track.ogg", test::Ogg(22050, 2, test::Tone(22050, 2, 22050 * 3)));
        WriteAsset("music/track.json", R"({ "file": "music/track.ogg", "streaming": true })");
    }

    AudioSource* Speaker(const char* name, const char* clip, const char* group) {
        auto* source = world.CreateEntity(name)->AddComponent<AudioSource>();
        source->clip = Assets::Load<AudioClip>(clip);
        source->outputAudioMixerGroup = group;
        // Every clip loops, so that none ends on the device's own clock while a test looks at it.
        source->loop = true;
        return source;
    }
};

TEST_F(OpenAlAudioTest, MirrorsEverySourceIntoTheDevice) {
    OpenAlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_FALSE(audio.deviceName().empty());
    AudioMixer::Main()->SetFloat("soundsVolume", -6.0206f);  // level 10: half the gain

    AudioSource* shot = Speaker("shot", "sounds/tone.wav", "Sounds");
    AudioSource* echo = Speaker("echo", "sounds/tone.wav", "Sounds");
    shot->volume = 0.5f;
    shot->pitch = 1.5f;
    RunFrames(1);
    shot->Play();
    echo->Play();
    RunFrames(1);
    audio.Update(world);

    OpenAlAudio::SourceState s = audio.Query(*shot);
    EXPECT_TRUE(s.playing);
    EXPECT_NEAR(s.gain, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(s.pitch, 1.5f);
    EXPECT_TRUE(s.loop);
    EXPECT_FALSE(s.streaming);
    EXPECT_EQ(audio.voiceCount(), 2u);
    EXPECT_EQ(audio.cachedClipCount(), 1u);  // one buffer for the clip, shared by both sources

    // Changes reach the device on the next update.
    shot->volume = 1;
    shot->loop = false;
    AudioMixer::Main()->TransitionTo("MusicOff", 0);  // music only: sounds keep their gain
    audio.Update(world);
    s = audio.Query(*shot);
    EXPECT_NEAR(s.gain, 0.5f, 1e-4);
    EXPECT_FALSE(s.loop);

    shot->Stop();
    audio.Update(world);
    EXPECT_FALSE(audio.Query(*shot).playing);
    EXPECT_EQ(audio.voiceCount(), 1u);

    Destroy(&echo->entity());
    world.Flush();
    audio.Update(world);
    EXPECT_EQ(audio.voiceCount(), 0u);

    // Played again, a source restarts on the device.
    shot->loop = true;
    shot->Play();
    audio.Update(world);
    EXPECT_TRUE(audio.Query(*shot).playing);
    EXPECT_EQ(audio.voiceCount(), 1u);
}

TEST_F(OpenAlAudioTest, StreamingClipPlaysFromAShortQueueOfChunks) {
    OpenAlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    AudioSource* music = Speaker("music", "music/track.json", "Music");
    ASSERT_TRUE(music->clip->streaming());
    RunFrames(1);
    music->Play();
    audio.Update(world);

    OpenAlAudio::SourceState s = audio.Query(*music);
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.streaming);
    EXPECT_TRUE(s.loop);
    // Three seconds of music, but only a second of it decoded and queued.
    EXPECT_EQ(s.queuedBuffers, OpenAlAudio::kStreamBuffers);
    EXPECT_EQ(audio.cachedClipCount(), 0u);

    AudioMixer::Main()->TransitionTo("MusicOff", 0);
    audio.Update(world);
    EXPECT_EQ(audio.Query(*music).gain, 0);
    EXPECT_TRUE(audio.Query(*music).playing);  // silenced by the mixer, not stopped

    music->entity().SetActive(false);
    audio.Update(world);
    EXPECT_FALSE(audio.Query(*music).playing);
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(OpenAlAudioTest, WithoutADeviceEveryQueryAnswersFromTheSources) {
    struct Case {
        const char* what;
        OpenAlAudio::Options options;
    };
    const Case cases[] = {
        {"a device that cannot be opened", {"no such device", true}},
        {"sound switched off", {"", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenAlAudio audio(c.options);
        EXPECT_FALSE(audio.hasDevice());
        EXPECT_EQ(audio.deviceName(), "");
        AudioSource* music = Speaker("music", "music/track.json", "Music");
        music->volume = 0.5f;
        music->pitch = -2;  // plays at twice the speed either way round
        RunFrames(1);
        music->Play();
        audio.Update(world);
        OpenAlAudio::SourceState s = audio.Query(*music);
        EXPECT_TRUE(s.playing);
        EXPECT_FLOAT_EQ(s.gain, music->OutputGain());
        EXPECT_FLOAT_EQ(s.pitch, 2);
        EXPECT_TRUE(s.loop);
        EXPECT_TRUE(s.streaming);
        EXPECT_EQ(audio.voiceCount(), 0u);
        music->Stop();
        EXPECT_FALSE(audio.Query(*music).playing);
        Destroy(&music->entity());
        world.Flush();
    }
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "Sound: no audio device named no such device; playing silently"));
}

}  // namespace
}  // namespace mh
