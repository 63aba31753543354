// The hook WriteFileAtomically calls after each file it has written, which the browser build uses to copy
// the data folder into the browser's lasting storage.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

namespace fs = std::filesystem;

class AfterSaveHookTest : public test::WorldTest {
protected:
    AfterSaveHookTest() : folder(scratch.path() / "data") {
        SetDataFolder(folder);
        SettingsStore::Reload();
        SetAfterSaveHook([this](const fs::path& path) { saved.push_back(path); });
    }
    ~AfterSaveHookTest() override {
        SetAfterSaveHook({});
        SetDataFolder({});
        SettingsStore::Reload();
    }
    fs::path folder;
    std::vector<fs::path> saved;
};

TEST_F(AfterSaveHookTest, HearsEachSaveOnceTheFileIsInPlace) {
    SettingsStore::SetInt("musicVolume", 7);
    ASSERT_EQ(saved, (std::vector<fs::path>{folder / SettingsStore::kFileName}));
    // A value that did not change writes nothing, and so calls nothing.
    SettingsStore::SetInt("musicVolume", 7);
    EXPECT_EQ(saved.size(), 1u);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder / "scores.dat", "abc", error)) << error;
    EXPECT_EQ(saved.back(), folder / "scores.dat");
}

TEST_F(AfterSaveHookTest, IsNotCalledForAFailedWriteNorOnceRemoved) {
    // A file where the folder should be: nothing can be written below it.
    fs::create_directories(folder);
    std::ofstream(folder / "blocked") << "a file";
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder / "blocked" / "settings.json", "{}", error));
    EXPECT_TRUE(saved.empty());

    SetAfterSaveHook({});
    EXPECT_TRUE(WriteFileAtomically(folder / "settings.json", "{}", error)) << error;
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace mh
