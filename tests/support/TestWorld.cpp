/*
 * Builds the environment of a world test and takes it down again. TempDir owns a uniquely named
 * folder. The WorldTest constructor points the asset search and the settings at that folder and
 * fixes the random seed, and AssetsReset undoes the process-wide parts before the folder itself is
 * deleted.
 */
#include "support/TestWorld.h"

#include <atomic>
#include <fstream>
#include <random>

#include "app/GameTypes.h"
#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Random.h"

namespace mh::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The random number keeps concurrent processes apart, the counter keeps folders within one
    // process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("murkhold-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing, which would end the
    // program from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view text) const {
    std::filesystem::path full = path_ / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << text;
    return full;
}

WorldTest::WorldTest() {
    RegisterGameTypes();
    Assets::Clear();
    ConfigureAssetRoots();
    auto roots = Assets::Roots();
    roots.insert(roots.begin(), scratch.path());
    Assets::SetRoots(roots);
    Random::InitState(12345);
    // Settings and high scores of a test live in its scratch folder, never in the player's own.
    SetDataFolder(scratch.path() / "data");
    // Has to follow SetDataFolder, so that the reload looks in the scratch folder.
    SettingsStore::Reload();
}

WorldTest::~WorldTest() = default;

WorldTest::AssetsReset::~AssetsReset() {
    Assets::Clear();
    SetDataFolder({});
    SettingsStore::Reload();
}

void WorldTest::RunFrames(int n, float dt) {
    for (int i = 0; i < n; ++i)
        world.Tick(dt);
}

}  // namespace mh::test
