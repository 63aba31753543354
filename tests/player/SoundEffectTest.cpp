/*
 * Checks the volume level and the playing of pooled sounds, from stored setting to mixer and from
 * sound asset to audio source. The fixture writes a silent clip, a sound template and a managers
 * template; MakeManager instantiates the managers and runs one frame, after which the level has
 * reached the mixer. A test that needs a stored level must therefore set it before calling
 * MakeManager. Destroying the manager and flushing the world writes the level back.
 */
#include "audio/SoundEffectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "audio/SoundEffect.h"
#include "audio/SoundEffectSO.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// A silent mono clip of exactly `frames` frames at 8000 Hz, as 16-bit PCM WAV bytes.
std::string Wav(uint32_t frames) {
    // WAV numbers are little-endian, so the lowest byte goes first: 8000, which is 0x1F40, becomes
    // 40 1F 00 00.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char(v >> 8));
    };
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 remaining header bytes plus 2 per frame.
    // For 4000 frames that is 8036, in a file of 8044 bytes.
    u32(w, 36 + frames * 2);
    w += "WAVEfmt ";
    // The format block is 16 bytes long: PCM, one channel, 8000 frames a second, 16000 bytes a
    // second, 2 bytes a frame and 16 bits a sample. The byte rate is 8000 * 2, so these values
    // have to change together.
    u32(w, 16);
    u16(w, 1);
    u16(w, 1);
    u32(w, 8000);
    u32(w, 16000);
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, frames * 2);
    // Zero samples are silence in 16-bit PCM. The number of bytes must equal the data size written
    // just before.
    w.append(frames * 2, '\0');
    return w;
}

class SoundEffectTest : public test::WorldTest {
protected:
    static constexpr float kFrame = 0.02f;

    SoundEffectTest() {
        // 4000 frames at 8000 Hz last 0.5 s, the length the playing test counts its ticks against.
        WriteAsset("audio/test/half.wav", Wav(4000));
        // Instances start inactive, so FindObjectsOfType finds a SoundEffect only while it is
        // taken from the pool. The tests use that to count sounds in play.
        WriteAsset("templates/testSound.json", R"({ "name": "TestSound", "active": false, "components": [
            { "type": "AudioSource", "fields": { "outputAudioMixerGroup": "Sounds" } },
            { "type": "SoundEffect" } ] })");
        WriteAsset("data/sounds/testHalf.json", R"({ "soundEffectName": "half",
            "soundPrefab": "templates/testSound.json", "soundEffectClip": "audio/test/half.wav" })");
        // The pool is keyed to the same template that testHalf.json names as its prefab; its size
        // of 2 covers the two plays made at once below.
        WriteAsset("templates/audioManagers.json", R"({ "name": "Managers", "components": [
            { "type": "PoolManager", "fields": { "poolArray": [
                { "poolSize": 2, "prefab": "templates/testSound.json", "componentType": "SoundEffect" } ] } },
            { "type": "SoundEffectManager" } ] })");
    }

    // The managers after their first frame.
    SoundEffectManager* MakeManager() {
        managers = world.Instantiate(*Assets::Load<Prefab>("templates/audioManagers.json"));
        world.Tick(kFrame);
        return managers->GetComponent<SoundEffectManager>();
    }
    float MixerDecibels() const {
        // The start value is one that no test expects, so a failed read cannot pass for a real
        // level.
        float db = 123;
        EXPECT_TRUE(AudioMixer::Main()->GetFloat("soundsVolume", db));
        return db;
    }
    const SoundEffectSO* Half() const { return Assets::Load<SoundEffectSO>("data/sounds/testHalf.json"); }

    Entity* managers = nullptr;
};

TEST_F(SoundEffectTest, LevelsBecomeDecibelsWithSilenceAtZero) {
    // The level is a fraction of 20 turned into decibels: 10 gives 20 * log10(10 / 20), about
    // -6.02. Zero has no logarithm and is pinned to -80 instead.
    struct Case {
        int level;
        float decibels;
    } cases[] = {{20, 0}, {10, -6.0206f}, {8, -7.9588f}, {1, -26.0206f}, {0, -80}};
    for (const Case& c : cases)
        EXPECT_NEAR(SoundEffectManager::SoundsVolumeDecibels(c.level), c.decibels, 1e-3) << c.level;
}

TEST_F(SoundEffectTest, WithoutAStoredLevelTheAuthoredOneIsApplied) {
    SoundEffectManager* manager = MakeManager();
    EXPECT_EQ(manager->soundsVolume, 8);
    EXPECT_NEAR(MixerDecibels(), 20 * std::log10(8.f / 20), 1e-4);
}

TEST_F(SoundEffectTest, AStoredZeroIsSilenceAndOneStepUpIsLevelOne) {
    // Stored before the manager exists, since the manager picks its level up as it starts. Zero
    // must count as a stored value and not as a missing one, which would give 8.
    SettingsStore::SetInt("soundsVolume", 0);
    SoundEffectManager* manager = MakeManager();
    EXPECT_EQ(manager->soundsVolume, 0);
    EXPECT_FLOAT_EQ(MixerDecibels(), -80);
    manager->IncreaseSoundsVolume();
    EXPECT_EQ(manager->soundsVolume, 1);
    EXPECT_NEAR(MixerDecibels(), 20 * std::log10(1.f / 20), 1e-4);
}

TEST_F(SoundEffectTest, StepsStopAtTheEndsWithoutTouchingTheMixer) {
    struct Case {
        int stored;
        bool up;
    } cases[] = {{20, true}, {0, false}};
    for (const Case& c : cases) {
        SettingsStore::SetInt("soundsVolume", c.stored);
        SoundEffectManager* manager = MakeManager();
        // Levels 0 to 20 map to -80 to 0 dB, so 3 can't come from any of them. Finding it still
        // there afterwards shows that the step at the end wrote nothing.
        AudioMixer::Main()->SetFloat("soundsVolume", 3);
        c.up ? manager->IncreaseSoundsVolume() : manager->DecreaseSoundsVolume();
        EXPECT_EQ(manager->soundsVolume, c.stored);
        EXPECT_FLOAT_EQ(MixerDecibels(), 3);
        // The old manager must be gone before the next case, because a second one made beside it
        // would be removed at once. The level it stores on leaving is overwritten by the next
        // SetInt.
        world.Destroy(managers);
        world.Flush();
    }
}

TEST_F(SoundEffectTest, TheLevelIsStoredWhenTheManagerGoesAndReadByTheNextOne) {
    SoundEffectManager* manager = MakeManager();
    manager->DecreaseSoundsVolume();
    manager->DecreaseSoundsVolume();
    EXPECT_FALSE(SettingsStore::HasKey("soundsVolume"));  // not at each step
    // A second manager in the scene goes away at once and must not store its own default.
    Entity* duplicate = world.CreateEntity("Duplicate");
    // The value 15 differs from the live manager's 6, so a store by the duplicate could not be
    // mistaken for the right one.
    duplicate->AddComponent<SoundEffectManager>()->soundsVolume = 15;
    world.Flush();
    EXPECT_FALSE(SettingsStore::HasKey("soundsVolume"));
    world.Destroy(managers);
    world.Flush();
    // Two steps down from the authored 8 give 6; the fallback of -1 would show that nothing had
    // been stored.
    EXPECT_EQ(SettingsStore::GetInt("soundsVolume", -1), 6);

    SettingsStore::Reload();  // as after a restart: read back from the file
    EXPECT_EQ(MakeManager()->soundsVolume, 6);
    EXPECT_NEAR(MixerDecibels(), 20 * std::log10(6.f / 20), 1e-4);
}

TEST_F(SoundEffectTest, APlayTakesAPooledPlayerWithItsOwnPitchAndEndsAfterTheClipsLength) {
    SoundEffectManager* manager = MakeManager();
    manager->PlaySoundEffect(Half());
    manager->PlaySoundEffect(Half());
    // The sources are collected while both sounds are active, because the search no longer finds
    // them once they have ended.
    std::vector<AudioSource*> sources;
    for (SoundEffect* s : world.FindObjectsOfType<SoundEffect>())
        sources.push_back(s->audioSource);
    ASSERT_EQ(sources.size(), 2u);
    for (AudioSource* source : sources) {
        EXPECT_TRUE(source->isPlaying());
        EXPECT_GE(source->pitch, 0.8f);
        EXPECT_LE(source->pitch, 1.2f);
        EXPECT_EQ(source->volume, 1);
    }
    EXPECT_NE(sources[0]->pitch, sources[1]->pitch);
    // 23 ticks make 0.46 s, just short of the 0.5 s clip, and the 4 after them make 0.54 s. A
    // pitch of 0.8 would stretch the sound to 0.625 s, so the end has to follow the clip's own
    // length and not the pitch.
    for (int i = 0; i < 23; ++i)
        world.Tick(kFrame);
    EXPECT_EQ(world.FindObjectsOfType<SoundEffect>().size(), 2u);
    for (int i = 0; i < 4; ++i)
        world.Tick(kFrame);
    EXPECT_TRUE(world.FindObjectsOfType<SoundEffect>().empty());
    EXPECT_FALSE(sources[0]->isPlaying());
}

TEST_F(SoundEffectTest, ASoundWithoutAPoolIsReportedAndNotPlayed) {
    SoundEffectManager* manager = MakeManager();
    // This prefab is not in the managers' poolArray. It also leaves out "active": false, so that
    // an instance made by mistake would show up in the search below. The log message uses the
    // prefab's name, not its path.
    WriteAsset("templates/unpooled.json",
               R"({ "name": "Unpooled", "components": [ { "type": "SoundEffect" } ] })");
    WriteAsset("data/sounds/unpooled.json", R"({ "soundPrefab": "templates/unpooled.json" })");
    manager->PlaySoundEffect(Assets::Load<SoundEffectSO>("data/sounds/unpooled.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No object pool for Unpooled"));
    EXPECT_TRUE(world.FindObjectsOfType<SoundEffect>().empty());
}

}  // namespace
}  // namespace mh
