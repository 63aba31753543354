// Which music plays where: every level's rooms play the level's own tracks, the boss rooms its boss
// track, the main menu its own, and the game scene starts the entrance's music with the level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/MusicTrackSO.h"
#include "core/GameResources.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "support/TestWorld.h"
#include "support/TiledMapWriter.h"

namespace mh {
namespace {

using MusicContentTest = test::WorldTest;

// Turns a short name into its asset, so "BossBattle" loads data/music/BossBattle.json. The tests
// compare the returned pointers directly, which relies on repeated loads of one path giving the
// same object.
const MusicTrackSO* Track(const std::string& name) {
    return Assets::Load<MusicTrackSO>("data/music/" + name + ".json");
}

// The pairing the tests expect: level goes to Level(), the other two names go to Track().
struct LevelMusic {
    const char* level;
    const char* ambient;
    const char* battle;
};
const LevelMusic kLevels[] = {{"Level1", "Level1Ambient", "Level1Battle"},
                              {"Level2", "Level2Ambient", "Level2Battle"},
                              {"Level3", "Level3Ambient", "Level3Battle"}};

const DungeonLevelSO* Level(const char* name) {
    return Assets::Load<DungeonLevelSO>(std::string("data/dungeon/levels/") + name + ".json");
}

TEST_F(MusicContentTest, EveryTrackIsABakedLoopThatStreams) {
    // Two tracks belong to no single level; the loop adds two for each of the three levels, eight
    // in all.
    std::vector<const MusicTrackSO*> tracks{GameResources::Instance()->mainMenuMusic.get(),
                                            Track("BossBattle")};
    for (const LevelMusic& l : kLevels) {
        tracks.push_back(Track(l.ambient));
        tracks.push_back(Track(l.battle));
    }
    for (const MusicTrackSO* track : tracks) {
        // Must come before the trace line, which already reads through the pointer. A failed
        // ASSERT ends the test here.
        ASSERT_NE(track, nullptr);
        SCOPED_TRACE(track->path);
        ASSERT_NE(track->musicClip, nullptr);
        EXPECT_TRUE(track->musicClip->streaming());
        EXPECT_GE(track->musicClip->length(), 30.f);
        EXPECT_EQ(track->musicClip->channels(), 2);
    }
    // Comparing pointers shows that the game's resources refer to this very asset, not merely to
    // some valid track.
    EXPECT_EQ(GameResources::Instance()->mainMenuMusic.get(), Track("MainMenu"));
}

TEST_F(MusicContentTest, EveryRoomOfALevelPlaysThatLevelsOwnTracks) {
    for (const LevelMusic& l : kLevels) {
        SCOPED_TRACE(l.level);
        const DungeonLevelSO* level = Level(l.level);
        ASSERT_NE(level, nullptr);
        // With an empty list the loop below would check nothing and the test would still pass.
        ASSERT_FALSE(level->roomTemplateList.empty());
        for (const RoomTemplateSO* roomTemplate : level->roomTemplateList) {
            SCOPED_TRACE(roomTemplate->path);
            // Only the battle music depends on this: a boss room keeps its level's ambient track
            // but fights to the shared boss track.
            bool boss = roomTemplate->roomNodeType->isBossRoom;
            EXPECT_EQ(roomTemplate->GetAmbientMusic(level), Track(l.ambient));
            EXPECT_EQ(roomTemplate->GetBattleMusic(level), Track(boss ? "BossBattle" : l.battle));
        }
    }
    // A role that a level leaves unfilled is logged with these words, so their absence means no
    // lookup above fell through.
    EXPECT_FALSE(log.Contains(LogLevel::Info, "no track for the music role"));

    // And the builder hands them to the rooms it places.
    DungeonBuilder* builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    // A fixed seed makes the generated layout repeatable, so a failure can be reproduced.
    Random::InitState(3);
    ASSERT_TRUE(builder->GenerateDungeon(Level("Level2")));
    // The tracks are now read from the placed rooms' own fields, which is where the music
    // manager's callers find them, rather than through the template's getters.
    for (const Room& room : builder->dungeonBuilderRoomDictionary) {
        SCOPED_TRACE(room.id);
        EXPECT_EQ(room.ambientMusic, Track("Level2Ambient"));
        EXPECT_EQ(room.battleMusic, Track(room.roomNodeType->isBossRoom ? "BossBattle" : "Level2Battle"));
    }
}

// A template names a role for the levels to fill, or one track for every level.
TEST_F(MusicContentTest, ARoleIsFilledByEachLevelAndATrackPathPlaysInEveryLevel) {
    // One map covers both forms: its ambientMusic is a role name, its battleMusic the path of a
    // track.
    test::TiledMap map;
    map.properties = {{"guid", "music-room"},
                      {"roomNodeType", "data/dungeon/types/SmallRoom.json"},
                      {"prefab", "templates/rooms/Room.json"},
                      {"ambientMusic", "ambient"},
                      {"battleMusic", "data/music/BossBattle.json"}};
    WriteAsset("rooms/MusicRoom.tmj", test::TiledMapJson(map));
    // Writes a level that uses the map above, then loads it. The tracks text is pasted between the
    // list's brackets unchanged, so it has to be valid JSON list elements.
    auto level = [&](const std::string& name, const std::string& tracks) {
        WriteAsset("data/dungeon/levels/" + name + ".json",
                   R"({ "levelName": ")" + name +
                       R"(", "roomTemplateList": ["rooms/MusicRoom.tmj"], "roomNodeGraphList": [],
                         "musicTrackList": [)" +
                       tracks + "] }");
        return Assets::Load<DungeonLevelSO>("data/dungeon/levels/" + name + ".json");
    };
    const DungeonLevelSO* wet =
        level("Wet", R"({ "role": "ambient", "musicTrack": "data/music/Level2Ambient.json" })");
    const DungeonLevelSO* hot =
        level("Hot", R"({ "role": "ambient", "musicTrack": "data/music/Level3Ambient.json" })");
    const DungeonLevelSO* silent = level("Silent", "");
    ASSERT_TRUE(wet && hot && silent);
    const RoomTemplateSO* room = Assets::Load<RoomTemplateSO>("rooms/MusicRoom.tmj");
    ASSERT_NE(room, nullptr);
    // A role stays a string on the template and its track pointer stays null, because which track
    // it means is known only once a level is given.
    EXPECT_EQ(room->ambientMusicRole, "ambient");
    EXPECT_EQ(room->ambientMusic, nullptr);

    // The same room gets a different ambient track from each level, and null where the level has
    // none or no level is passed. The battle track is fixed by its path, so it needs no column
    // here.
    struct Case {
        const DungeonLevelSO* level;
        const MusicTrackSO* ambient;
    } cases[] = {
        {wet, Track("Level2Ambient")}, {hot, Track("Level3Ambient")}, {silent, nullptr}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        // The last case has a null level, so its name must not be read.
        SCOPED_TRACE(c.level ? c.level->levelName : "no level");
        EXPECT_EQ(room->GetAmbientMusic(c.level), c.ambient);
        EXPECT_EQ(room->GetBattleMusic(c.level), Track("BossBattle"));
    }

    // The level without the track still loads; the gap is said, and validate reports it.
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "data/dungeon/levels/Silent.json: musicTrackList has no track for "
                             "the music role \"ambient\", which rooms/MusicRoom.tmj plays"));
    // The message is tied to the level with the gap: Wet fills the role and must not be named.
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Wet.json: musicTrackList"));
    // Drops what is already loaded, so that validation goes back to the asset files. The pointers
    // taken above are not used after this.
    Assets::Clear();
    bool reported = false;
    // A substring match over all findings, so other reports about the content neither help nor
    // harm the result.
    for (const std::string& finding : ValidateDungeonContent())
        reported = reported || finding.find("Silent.json: musicTrackList has no track") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(MusicContentTest, TheGameSceneStartsTheEntrancesMusicWithTheLevel) {
    // The seed fixes the dungeon that the scene builds, as in the builder test above.
    Random::InitState(11);
    world.LoadScene("MainGameScene");
    // Lets the scene get going before the manager and its source are looked up.
    RunFrames(2);
    MusicManager* manager = MusicManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->musicSource(), nullptr);
    // The source has to feed the group whose volume is checked at the end, or that check would say
    // nothing about this music.
    EXPECT_EQ(manager->musicSource()->outputAudioMixerGroup, "Music");
    // Long enough for the change of track to finish: the clip is playing and the mixer has
    // completed its rise.
    RunFrames(150);
    EXPECT_TRUE(manager->musicSource()->isPlaying());
    EXPECT_EQ(manager->musicSource()->clip, Track("Level1Ambient")->musicClip);
    // Group volume is in decibels, so 0 is full level, not silence.
    EXPECT_FLOAT_EQ(AudioMixer::Main()->GroupVolume("Music"), 0);
}

}  // namespace
}  // namespace mh
