/*
 * Checks that settings reach the disk as they change, survive a reload, and cope with damaged
 * files and failed writes. The fixture points the static store at a data folder below the scratch
 * folder and drops what the store holds in memory. The tests then set values, call Reload to
 * forget them, and read again, so that what comes back must have come from settings.json. Some
 * also read or plant files in the folder directly, to check what the store leaves on disk and what
 * it makes of files it did not write.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so a copy can be compared exactly. A file that cannot
// be opened gives an empty string.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists this one folder without going below it, and throws if the folder does not exist.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The scratch folder stands in for the player's data folder.
class SettingsStoreTest : public test::WorldTest {
protected:
    SettingsStoreTest() : folder(scratch.path() / "data") {
        SetDataFolder(folder);
        SettingsStore::Reload();
    }
    // The store is static and outlives the test, so the folder is reset and the values are dropped
    // before another test begins.
    ~SettingsStoreTest() override {
        SetDataFolder({});
        SettingsStore::Reload();
    }
    fs::path settingsFile() const { return folder / "settings.json"; }
    fs::path folder;
};

TEST_F(SettingsStoreTest, ValuesSurviveARestartInAFileAPersonCanRead) {
    EXPECT_FALSE(SettingsStore::HasKey("musicVolume"));
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", 10), 10);
    EXPECT_FALSE(FileExists(settingsFile()));  // reading alone writes nothing

    SettingsStore::SetInt("musicVolume", 12);
    SettingsStore::SetInt("soundsVolume", 0);
    SettingsStore::SetInt("musicVolume", 13);
    ASSERT_TRUE(FileExists(settingsFile()));
    nlohmann::json j = nlohmann::json::parse(Read(settingsFile()));
    EXPECT_EQ(j, nlohmann::json({{"musicVolume", 13}, {"soundsVolume", 0}}));

    SettingsStore::Reload();  // as the next run of the game would
    EXPECT_TRUE(SettingsStore::HasKey("musicVolume"));
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", 10), 13);
    // A stored 0 is a value, not an absence: the default of 8 must not replace it.
    EXPECT_EQ(SettingsStore::GetInt("soundsVolume", 8), 0);
    EXPECT_TRUE(SettingsStore::Save());

    SettingsStore::DeleteKey("soundsVolume");
    // No Save call comes before this reload, so the deletion must have reached the file by itself.
    SettingsStore::Reload();
    EXPECT_FALSE(SettingsStore::HasKey("soundsVolume"));
    EXPECT_EQ(SettingsStore::GetInt("musicVolume"), 13);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SettingsStoreTest, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile) {
    SettingsStore::SetInt("musicVolume", 5);
    // What a crash half-way through an earlier write would have left.
    std::ofstream(folder / "settings.json.tmp") << "{ \"musicVol";
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("musicVolume"), 5);  // the real file was never touched

    for (int level = 0; level <= 20; ++level)
        SettingsStore::SetInt("soundsVolume", level);
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"settings.json"});
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("soundsVolume"), 20);
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndTheDefaultsApply) {
    // The last four are valid JSON that still cannot be used: an array, a string, a fraction, and
    // a number above 2147483647, the largest 32-bit int.
    const char* damaged[] = {
        "",
        "{ \"musicVolume\": 1",
        "[1, 2]",
        "{ \"musicVolume\": \"loud\" }",
        "{ \"musicVolume\": 2.5 }",
        "{ \"musicVolume\": 99999999999 }",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        log.Clear();
        fs::create_directories(folder);
        std::ofstream(settingsFile(), std::ios::binary) << text;
        SettingsStore::Reload();

        EXPECT_EQ(SettingsStore::GetInt("musicVolume", 10), 10);
        EXPECT_FALSE(SettingsStore::HasKey("musicVolume"));
        // Two lookups have run since the reload, yet the damage is logged once.
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "Settings file " + settingsFile().string() + " is damaged"));
        // The folder is shared by all rounds, so this copy must replace the one from the round
        // before.
        EXPECT_EQ(Read(folder / "settings.json.damaged"), text);
        EXPECT_FALSE(FileExists(settingsFile()));

        SettingsStore::SetInt("musicVolume", 7);  // the next write starts a good file
        SettingsStore::Reload();
        EXPECT_EQ(SettingsStore::GetInt("musicVolume", 10), 7);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheValueAndSaveTriesAgain) {
    // A file where the data folder should be: nothing can be written below it.
    fs::path blocker = scratch.path() / "blocker";
    std::ofstream(blocker) << "in the way";
    SetDataFolder(blocker / "data");

    SettingsStore::SetInt("musicVolume", 3);
    EXPECT_EQ(SettingsStore::GetInt("musicVolume"), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "settings.json was not saved"));
    EXPECT_FALSE(SettingsStore::Save());

    fs::remove(blocker);
    EXPECT_TRUE(SettingsStore::Save());
    // Forgetting the value in memory proves that the 3 below comes from the file the second Save
    // wrote.
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("musicVolume"), 3);
}

TEST_F(SettingsStoreTest, EachDataFolderHasItsOwnSettings) {
    SettingsStore::SetInt("musicVolume", 4);
    SetDataFolder(scratch.path() / "other" / "");  // a trailing separator changes nothing
    EXPECT_EQ(DataFolder(), (scratch.path() / "other").string());
    // No Reload comes before this: changing the data folder is enough to change the settings in
    // force.
    EXPECT_FALSE(SettingsStore::HasKey("musicVolume"));
    SetDataFolder(folder);
    EXPECT_EQ(SettingsStore::GetInt("musicVolume"), 4);

    EXPECT_TRUE(FileExists(folder / "settings.json"));
    EXPECT_FALSE(FileExists(folder));  // a folder is not a file
    EXPECT_FALSE(FileExists(folder / "MurkholdHighScores.dat"));
}

}  // namespace
}  // namespace mh
