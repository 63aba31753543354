// The suspension save: the game hands a save point to the program at every level's start and every room
// cleared; a run continued from one plays the same dungeon with what the player had; the file survives a
// round trip whole, and a damaged one is set aside with one line while a new run begins.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/HeadlessBackend.h"
#include "combat/Health.h"
#include "combat/Weapon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "flow/RunCode.h"
#include "flow/RunSave.h"
#include "flow/RunSession.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/World.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "support/TestWorld.h"
#include "ui/MainMenuUI.h"

namespace mh {
namespace {

// Follows a save point from the running game into a file and back into a game. Play runs the game
// scene in a world of its own and copies out what the tests compare, while Sample gives a filled
// save point for the file and menu tests. The game and the tests meet in the static members of
// RunSession: a callback that receives save points, and continueFrom, which the next game takes
// up. These must be set before the scene loads and outlive each world, so the fixture resets them
// when a test ends.
class RunSaveTest : public test::WorldTest {
protected:
    // Static state would otherwise reach the next test in the same process, even when an ASSERT
    // ended this one early.
    ~RunSaveTest() override {
        RunSession::onSavePoint = nullptr;
        RunSession::onRunOver = nullptr;
        RunSession::continueFrom.reset();
        RunSession::daily = false;
    }

    // Holds copies only, since the world they were read from is gone when Play returns.
    struct Played {
        std::vector<RunSavePoint> saves;
        std::vector<std::string> rooms, cleared;
        int64_t score = 0;
        int multiplier = 0, health = 0, activeWeapon = 0;
        std::vector<int> ammunition;
        std::string runCodeLabel;  // shown with the restart button at the end
    };
    // The game scene for a few frames; what it saved and how it stands.
    Played Play(uint64_t seed) {
        Played p;
        // Set before the scene loads, because the first save point comes at the level's start. The
        // callback writes to the local p, so it may not outlive this call.
        RunSession::onSavePoint = [&](const RunSavePoint& point) { p.saves.push_back(point); };
        World run;
        // The seed has to be in place before the scene builds its dungeon.
        run.SeedRun(seed);
        HeadlessBackend backend(run);
        run.LoadScene("MainGameScene");
        backend.RunFrames(3);
        // Without a builder or manager the fields keep their defaults, and the ASSERTs on rooms
        // and ammunition in the tests stop there.
        if (DungeonBuilder* builder = DungeonBuilder::Instance())
            for (const Room& room : builder->dungeonBuilderRoomDictionary) {
                p.rooms.push_back(room.id);
                if (room.isClearedOfEnemies) p.cleared.push_back(room.id);
            }
        if (GameManager* manager = GameManager::Instance()) {
            p.score = manager->GetGameScore();
            p.multiplier = manager->GetScoreMultiplier();
            if (manager->runCodeText) p.runCodeLabel = manager->runCodeText->text;
            if (Player* player = manager->GetPlayer()) {
                p.health = player->health->currentHealth;
                // Taken in the order of weaponList, so that index 0 can be compared with the first
                // saved weapon.
                for (const Weapon* w : player->weaponList)
                    p.ammunition.push_back(w->weaponRemainingAmmo);
            }
        }
        // Removed before the world is torn down, so nothing can call back into a p that is being
        // returned.
        RunSession::onSavePoint = nullptr;
        return p;
    }

    // The fields get distinct, non-default values, so a lost or swapped one shows. The score is
    // too large for 32 bits.
    static RunSavePoint Sample() {
        RunSavePoint p;
        p.seed = 987654321;
        p.contentVersion = kContentVersion;
        p.level = 2;
        p.score = 123456789012;
        p.multiplier = 7;
        p.health = 55;
        p.weapons = {{"data/weapons/Pistol.json", 3, 40}, {"data/weapons/Shotgun.json", 0, 0}};
        p.activeWeapon = 2;
        p.clearedRooms = {"room-a", "room-b"};
        // Each stream gets its own pattern, 0x1111… for the first and 0x2222… for the second, so
        // exchanged streams would be noticed.
        for (size_t i = 0; i < p.streams.size(); ++i)
            p.streams[i] = 0x1111111111111111ull * (i + 1);
        p.daily = true;
        return p;
    }
};

TEST_F(RunSaveTest, AContinuedRunPlaysTheSameDungeonWithWhatThePlayerHad) {
    Played first = Play(99);
    ASSERT_FALSE(first.saves.empty()) << "the level's start is a save point";
    RunSavePoint saved = first.saves.front();
    EXPECT_EQ(saved.seed, 99u);
    EXPECT_EQ(first.runCodeLabel, "RUN " + RunCodeText(99));
    EXPECT_EQ(saved.level, 0);
    EXPECT_GT(saved.health, 0);
    ASSERT_FALSE(saved.weapons.empty());
    // With two rooms or more, the last one is not the only room of the dungeon.
    ASSERT_GE(first.rooms.size(), 2u);

    // Played on a while: points, a hit taken, shots fired, a room cleared.
    saved.score = 4321;
    saved.multiplier = 4;
    // Each value is moved off what a new game starts with, so a continued run that ignored the
    // save would fail below.
    saved.health -= 1;
    saved.weapons[0].total -= 1;
    // Keeps the clip within the total: with 40 in both, the total drops to 39 and the clip must
    // follow.
    saved.weapons[0].clip = std::min(saved.weapons[0].clip, saved.weapons[0].total);
    const std::string clearedRoom = first.rooms.back();
    // If the room already counted as cleared at the start, finding it cleared later would prove
    // nothing.
    ASSERT_EQ(std::count(first.cleared.begin(), first.cleared.end(), clearedRoom), 0)
        << "a room with a fight";
    saved.clearedRooms.push_back(clearedRoom);
    RunSession::continueFrom = saved;

    Played again = Play(99);
    // A value left here would turn the next new game into a continued one as well.
    EXPECT_FALSE(RunSession::continueFrom) << "taken once";
    EXPECT_EQ(again.rooms, first.rooms) << "the same dungeon";
    EXPECT_EQ(std::count(again.cleared.begin(), again.cleared.end(), clearedRoom), 1);
    EXPECT_EQ(again.score, 4321);
    EXPECT_EQ(again.multiplier, 4);
    EXPECT_EQ(again.health, saved.health);
    ASSERT_FALSE(again.ammunition.empty());
    EXPECT_EQ(again.ammunition[0], saved.weapons[0].total);
    ASSERT_FALSE(again.saves.empty());
    // The streams must be those the level was built from, not where they stood after building;
    // otherwise continuing a second time would give another dungeon.
    EXPECT_EQ(again.saves.front().streams, saved.streams)
        << "its own save point builds the level the same again";
    EXPECT_EQ(again.saves.front().score, 4321);
}

TEST_F(RunSaveTest, TheFileComesBackWholeAndADamagedOneIsSetAside) {
    const RunSavePoint sample = Sample();
    ASSERT_TRUE(WriteRunSave(sample));
    std::optional<RunSavePoint> loaded = LoadRunSave();
    ASSERT_TRUE(loaded);
    // The written form stands in for comparing field by field. The checks after it look at the
    // lists directly, as something missing from the text would be missing on both sides.
    EXPECT_EQ(RunSaveText(*loaded), RunSaveText(sample));
    EXPECT_EQ(loaded->weapons.size(), 2u);
    EXPECT_EQ(loaded->clearedRooms, sample.clearedRooms);
    ClearRunSave();
    EXPECT_FALSE(LoadRunSave()) << "no save, no run to continue";
    // Having no save is an ordinary start and must not be reported as damage.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "damaged"));

    const std::string text = RunSaveText(sample);
    std::string otherContent = text;
    {
        RunSavePoint other = sample;
        // Written out anew after the change, so the version is the only thing wrong with it and
        // not the checksum.
        other.contentVersion = kContentVersion + 1;
        otherContent = RunSaveText(other);
    }
    struct Case {
        std::string bytes, says;
    };
    std::string flipped = text;
    // Six is the length of the searched text, so this alters the one character right after it. The
    // length and the lines stay intact, which leaves the checksum to notice.
    flipped[text.find("score ") + 6] = '9';
    const Case cases[] = {
        {text.substr(0, text.size() / 2), "checksum"},
        {flipped, "checksum"},
        {"", "not a murkhold run save"},
        {std::string(100, '\xff'), "not a murkhold run save"},
        {otherContent, "content version " + std::to_string(kContentVersion + 1)},
    };
    const std::filesystem::path path = RunSavePath();
    // Every case goes through the parser alone, for its reason, and then through the file, for
    // what becomes of it.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseRunSave(c.bytes, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;

        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << c.bytes;
        // Cleared for each case, or the error of an earlier one would satisfy the check.
        log.Clear();
        EXPECT_FALSE(LoadRunSave());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged")) << c.says;
        EXPECT_FALSE(FileExists(path)) << "set aside, so the next start begins fresh";
        // From the second case on a file of this name already exists, so setting aside has to work
        // over an older one.
        EXPECT_TRUE(FileExists(path.string() + ".damaged"));
    }
}

TEST_F(RunSaveTest, TheMainMenuOffersTheSavedRunAndTheDaysRun) {
    HeadlessBackend backend(world);
    world.LoadScene("MainMenuScene");
    backend.RunFrames(3);
    MainMenuUI* menu = world.FindObjectOfType<MainMenuUI>();
    // The buttons are used through these pointers, so the test stops here if one is missing.
    ASSERT_TRUE(menu && menu->dailyButton && menu->continueButton);
    EXPECT_TRUE(menu->dailyButton->activeSelf());
    EXPECT_FALSE(menu->continueButton->activeSelf()) << "nothing to continue";
    menu->PlayDaily();
    backend.RunFrames(3);
    EXPECT_EQ(world.runSeed(), DailySeed(TodayUtc()));
    EXPECT_TRUE(RunSession::daily);
    ASSERT_TRUE(GameManager::Instance()) << "the day's run is playing";

    RunSavePoint saved = Sample();
    saved.level = 1;
    // Written before the menu scene is loaded again, so that the new menu finds it.
    ASSERT_TRUE(WriteRunSave(saved));
    // PlayDaily left this true. Reset here, it can only become true again through the saved run,
    // whose daily flag Sample sets.
    RunSession::daily = false;
    world.LoadScene("MainMenuScene");
    backend.RunFrames(3);
    // Looked up again, because the earlier pointer belongs to the menu of the scene that was left.
    menu = world.FindObjectOfType<MainMenuUI>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->continueButton->activeSelf()) << "a saved run is offered";
    menu->ContinueGame();
    backend.RunFrames(3);
    GameManager* manager = GameManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(world.runSeed(), saved.seed);
    // The saved level is the index itself, counted from 0: the first level was saved as 0 in the
    // test above.
    EXPECT_EQ(manager->currentDungeonLevelListIndex, 1);
    EXPECT_EQ(manager->GetGameScore(), saved.score);
    EXPECT_TRUE(RunSession::daily) << "a saved daily run stays the daily run";
}

}  // namespace
}  // namespace mh
