// The music manager: track changes through the mixer's snapshots over exact frame times, the last request
// winning however requests overlap, the music level and where it is kept, and the room change.

#include "audio/MusicManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioFixtures.h"
#include "audio/MusicTrackSO.h"
#include "core/StaticEventHandler.h"
#include "dungeon/Room.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// The snapshot volumes of the music group in assets/audio/MainMixer.json.
constexpr float kFull = 0, kLow = -20, kOff = -80;

class MusicManagerTest : public test::WorldTest {
protected:
    // A tenth of a second: its sums are exact in the clocks' doubles, so fades end on the frame they should.
    static constexpr float kFrame = 0.1f;

    MusicManagerTest() {
        std::string wav = test::Wav(8000, 1, test::Tone(8000, 1, 8000 * 4));
        for (std::string n : {"A", "B", "C"}) {
            WriteAsset("audio/test/" + n + ".wav", wav);
            WriteAsset("data/music/Test" + n + ".json", R"({ "musicName": ")" + n +
                                                            R"(", "musicClip": "audio/test/)" + n +
                                                            R"(.wav", "musicVolume": 0.8 })");
        }
        WriteAsset("templates/testMusic.json", R"({ "name": "Music", "components": [
            { "type": "AudioSource", "fields": { "loop": true, "outputAudioMixerGroup": "Music" } },
            { "type": "MusicManager" } ] })");
    }

    // A manager after its first frame.
    MusicManager* MakeManager() {
        managerEntity = world.Instantiate(*Assets::Load<Prefab>("templates/testMusic.json"));
        world.Tick(kFrame);
        return managerEntity->GetComponent<MusicManager>();
    }
    void RemoveManager() {
        world.Destroy(managerEntity);
        world.Flush();
    }
    static const MusicTrackSO* Track(const std::string& n) {
        return Assets::Load<MusicTrackSO>("data/music/Test" + n + ".json");
    }
    static const AudioClip* Clip(const std::string& n) { return Track(n)->musicClip; }
    void Frames(int n) { RunFrames(n, kFrame); }
    // The snapshot-controlled volume of the music group, in decibels.
    static float MusicLevel() { return AudioMixer::Main()->GroupVolume("Music"); }
    static float MusicVolumeParameter() {
        float db = 123;
        EXPECT_TRUE(AudioMixer::Main()->GetFloat("musicVolume", db));
        return db;
    }
    // Track A playing with the mixer at full.
    void PlayA(MusicManager* manager) {
        manager->PlayMusic(Track("A"), 0, 0);
        Frames(2);
        ASSERT_EQ(manager->musicSource()->clip, Clip("A"));
        ASSERT_FLOAT_EQ(MusicLevel(), kFull);
    }

    Entity* managerEntity = nullptr;
};

TEST_F(MusicManagerTest, TheMixerRestsOffUntilTheMainMenusTrackRisesToFullOverTwoSeconds) {
    MusicManager* manager = MakeManager();
    ASSERT_NE(manager, nullptr);
    AudioSource* source = manager->musicSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(MusicLevel(), kOff);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(manager->currentAudioClip(), nullptr);

    manager->PlayMusic(Track("A"), 0, 2);
    // A fade-out of 0 puts the mixer on the low snapshot at once; the clip starts the frame after.
    EXPECT_EQ(manager->currentAudioClip(), Clip("A"));
    EXPECT_FLOAT_EQ(MusicLevel(), kLow);
    EXPECT_FALSE(source->isPlaying());
    Frames(1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, Clip("A"));
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    EXPECT_FLOAT_EQ(MusicLevel(), kLow);
    Frames(10);
    EXPECT_NEAR(MusicLevel(), (kLow + kFull) / 2, 1e-4);
    Frames(10);
    EXPECT_NEAR(MusicLevel(), kFull, 1e-4);
    Frames(5);
    EXPECT_FLOAT_EQ(MusicLevel(), kFull);
    EXPECT_EQ(source->clip, Clip("A"));
}

TEST_F(MusicManagerTest, ARoomsTrackFadesTheOldOneOutThenStartsAndRises) {
    MusicManager* manager = MakeManager();
    PlayA(manager);
    AudioSource* source = manager->musicSource();
    manager->PlayMusic(Track("B"), 0.2f, 2.0f);
    EXPECT_EQ(manager->currentAudioClip(), Clip("B"));
    Frames(1);
    // The old track goes on, quieter, during the fade-out.
    EXPECT_EQ(source->clip, Clip("A"));
    EXPECT_NEAR(MusicLevel(), kLow / 2, 1e-4);
    Frames(1);
    EXPECT_EQ(source->clip, Clip("B"));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(MusicLevel(), kLow, 1e-4);
    Frames(10);
    EXPECT_NEAR(MusicLevel(), kLow / 2, 1e-4);
    Frames(10);
    EXPECT_NEAR(MusicLevel(), kFull, 1e-4);
}

// A second change never lets the first one finish after it, whenever it comes.
TEST_F(MusicManagerTest, TheTrackAskedForLastIsTheOneThatEndsUpPlaying) {
    struct Case {
        const char* when;
        int framesBetween;
        float firstFadeOut;  // longer than the second's, so the first change would end last if left to run
    } cases[] = {{"in the same frame", 0, 1.0f},
                 {"during the first fade-out", 1, 1.0f},
                 {"during the first fade-in", 3, 0.2f}};
    MusicManager* manager = MakeManager();
    AudioSource* source = manager->musicSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        PlayA(manager);
        manager->PlayMusic(Track("B"), c.firstFadeOut, 2.0f);
        Frames(c.framesBetween);
        manager->PlayMusic(Track("C"), 0.2f, 0.5f);
        bool cStarted = false;
        for (int i = 0; i < 40; ++i) {
            Frames(1);
            cStarted = cStarted || source->clip == Clip("C");
            if (cStarted) {
                ASSERT_EQ(source->clip, Clip("C")) << "frame " << i;
            }
        }
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(manager->currentAudioClip(), Clip("C"));
        EXPECT_FLOAT_EQ(MusicLevel(), kFull);
    }
}

TEST_F(MusicManagerTest, AskingForTheTrackThatPlaysNeverRestartsIt) {
    MusicManager* manager = MakeManager();
    AudioSource* source = manager->musicSource();

    // With the mixer at full, the mixer is left alone.
    PlayA(manager);
    uint64_t plays = source->playCount();
    manager->PlayMusic(Track("A"), 0.2f, 2.0f);
    EXPECT_FALSE(AudioMixer::Main()->inTransition());
    EXPECT_EQ(AudioMixer::Main()->currentSnapshot()->name, "MusicOnFull");
    Frames(5);
    EXPECT_EQ(source->playCount(), plays);
    EXPECT_FLOAT_EQ(MusicLevel(), kFull);

    // Asked for again while a change away from it is lowering the mixer: it plays on and rises back.
    manager->PlayMusic(Track("B"), 0.2f, 2.0f);
    Frames(1);
    manager->PlayMusic(Track("A"), 0.2f, 2.0f);
    EXPECT_EQ(manager->currentAudioClip(), Clip("A"));
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        ASSERT_EQ(source->clip, Clip("A"));
    }
    EXPECT_EQ(source->playCount(), plays);
    EXPECT_NEAR(MusicLevel(), kFull, 1e-4);
}

TEST_F(MusicManagerTest, ARequestWithoutATrackLeavesTheMusicAsItIs) {
    MusicManager* manager = MakeManager();
    MusicTrackSO noClip;
    manager->PlayMusic(nullptr);
    manager->PlayMusic(&noClip);
    Frames(3);
    EXPECT_EQ(manager->currentAudioClip(), nullptr);
    EXPECT_FLOAT_EQ(MusicLevel(), kOff);

    // A change under way goes on to its end.
    PlayA(manager);
    manager->PlayMusic(Track("B"), 0.2f, 0.5f);
    Frames(1);
    manager->PlayMusic(nullptr, 0, 0);
    manager->PlayMusic(&noClip, 0, 0);
    Frames(10);
    EXPECT_EQ(manager->musicSource()->clip, Clip("B"));
    EXPECT_EQ(manager->currentAudioClip(), Clip("B"));
    EXPECT_FLOAT_EQ(MusicLevel(), kFull);
}

TEST_F(MusicManagerTest, TheStoredLevelIsReadWithinTheScaleAndBecomesDecibels) {
    struct Case {
        const char* what;
        std::optional<int> stored;
        int level;
    } cases[] = {{"nothing stored", std::nullopt, 10},
                 {"silence", 0, 0},
                 {"the top", 20, 20},
                 {"below the scale", -5, 0},
                 {"above the scale", 99, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) {
            SettingsStore::SetInt("musicVolume", *c.stored);
        } else {
            SettingsStore::DeleteKey("musicVolume");
        }
        MusicManager* manager = MakeManager();
        EXPECT_EQ(manager->musicVolume, c.level);
        float expected = c.level == 0 ? -80.f : 20 * std::log10(float(c.level) / 20);
        EXPECT_FALSE(std::isnan(MusicVolumeParameter()));
        EXPECT_NEAR(MusicVolumeParameter(), expected, 1e-4);
        EXPECT_NEAR(MusicManager::MusicVolumeDecibels(c.level), expected, 1e-4);
        RemoveManager();
        EXPECT_EQ(SettingsStore::GetInt("musicVolume", -1), c.level);
    }
}

TEST_F(MusicManagerTest, EveryStepIsAppliedAndStoredAtOnceAndTheEndsChangeNothing) {
    SettingsStore::SetInt("musicVolume", 0);
    MusicManager* manager = MakeManager();
    manager->IncreaseMusicVolume();
    EXPECT_EQ(manager->musicVolume, 1);
    EXPECT_NEAR(MusicVolumeParameter(), 20 * std::log10(1.f / 20), 1e-4);
    SettingsStore::Reload();  // as a phone killing the app would leave it: only what reached the file
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", -1), 1);
    manager->DecreaseMusicVolume();
    EXPECT_FLOAT_EQ(MusicVolumeParameter(), -80);
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", -1), 0);

    // At the ends the mixer is not touched.
    AudioMixer::Main()->SetFloat("musicVolume", 3);
    manager->DecreaseMusicVolume();
    EXPECT_EQ(manager->musicVolume, 0);
    EXPECT_FLOAT_EQ(MusicVolumeParameter(), 3);
    RemoveManager();
    SettingsStore::SetInt("musicVolume", 20);
    manager = MakeManager();
    AudioMixer::Main()->SetFloat("musicVolume", 3);
    manager->IncreaseMusicVolume();
    EXPECT_EQ(manager->musicVolume, 20);
    EXPECT_FLOAT_EQ(MusicVolumeParameter(), 3);
}

TEST_F(MusicManagerTest, TheLevelIsStoredWhenTheApplicationPausesOrTheManagerGoes) {
    MusicManager* manager = MakeManager();
    EXPECT_FALSE(SettingsStore::HasKey("musicVolume"));
    world.SetApplicationPaused(true);
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", -1), 10);
    world.SetApplicationPaused(false);

    manager->musicVolume = 7;  // as an authored scene value would be
    RemoveManager();
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", -1), 7);
}

TEST_F(MusicManagerTest, ADuplicateManagerTouchesNeitherTheMixerNorTheStore) {
    MusicManager* manager = MakeManager();
    PlayA(manager);
    manager->IncreaseMusicVolume();
    SettingsStore::DeleteKey("musicVolume");
    float parameter = MusicVolumeParameter();

    Entity* duplicate = world.Instantiate(*Assets::Load<Prefab>("templates/testMusic.json"));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_FLOAT_EQ(MusicLevel(), kFull);  // not sent to the off snapshot
    world.Flush();
    Frames(2);
    EXPECT_EQ(MusicManager::Instance(), manager);
    EXPECT_FLOAT_EQ(MusicLevel(), kFull);
    EXPECT_FLOAT_EQ(MusicVolumeParameter(), parameter);
    EXPECT_FALSE(SettingsStore::HasKey("musicVolume"));
    EXPECT_EQ(manager->musicSource()->clip, Clip("A"));
}

// Stands in for the part that starts a room's fight: it answers the room change with the room's ambient
// music and then its battle music, in the same frame.
class FightMusic : public Component {
public:
    void OnEnable() override {
        StaticEventHandler::OnRoomChanged.Subscribe(this, &FightMusic::OnRoomChanged);
    }
    void OnDisable() override {
        StaticEventHandler::OnRoomChanged.Unsubscribe(this, &FightMusic::OnRoomChanged);
    }
    void OnRoomChanged(const RoomChangedEventArgs& args) {
        MusicManager::Instance()->PlayMusic(args.room->ambientMusic, 0.2f, 2.0f);
        MusicManager::Instance()->PlayMusic(args.room->battleMusic, 0.2f, 0.5f);
    }
};

TEST_F(MusicManagerTest, ARoomChangePlaysTheRoomsAmbientMusicUnlessAFightAsksForBattleMusic) {
    enum class Fight { none, subscribedFirst, subscribedLast };
    struct Case {
        const char* what;
        Fight fight;
        const char* heard;
    } cases[] = {{"nobody else answers", Fight::none, "B"},
                 {"a fight answers first", Fight::subscribedFirst, "C"},
                 {"a fight answers last", Fight::subscribedLast, "C"}};
    Room room;
    room.ambientMusic = Track("B");
    room.battleMusic = Track("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* fight = nullptr;
        auto addFight = [&] {
            fight = world.CreateEntity("Fight");
            fight->AddComponent<FightMusic>();
        };
        if (c.fight == Fight::subscribedFirst) addFight();
        MusicManager* manager = MakeManager();
        if (c.fight == Fight::subscribedLast) addFight();
        PlayA(manager);
        StaticEventHandler::CallRoomChangedEvent(&room);
        Frames(30);
        EXPECT_EQ(manager->musicSource()->clip, Clip(c.heard));
        EXPECT_FLOAT_EQ(MusicLevel(), kFull);
        RemoveManager();
        if (fight) world.Destroy(fight);
        world.Flush();
    }
}

}  // namespace
}  // namespace mh
