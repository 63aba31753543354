#pragma once
// Shared test fixtures: a fresh World with every game type registered, a clean asset database rooted at
// the real assets (sources and the build's baked output) plus a temporary folder that a test can write its
// own files into, and captured log lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace mh::test {

// A scratch folder that is deleted when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes text to a file below the folder (creating folders) and returns its full path.
    std::filesystem::path Write(std::string_view relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// Base fixture: asset roots are [scratch folder, the game's assets, the build's baked assets], so a test's
// own files win over the real ones of the same path.
class WorldTest : public ::testing::Test {
protected:
    WorldTest();
    ~WorldTest() override;

    // Writes an asset file into the scratch root; path is relative ("templates/x.json").
    void WriteAsset(std::string_view path, std::string_view text) { scratch.Write(path, text); }
    // Runs n frames of the given length.
    void RunFrames(int n, float dt = 1.f / 60);

    TempDir scratch;
    LogCapture log;

private:
    // Forgets every asset and leaves the scratch data folder when the fixture goes, after the world below
    // it has unwound: components may still read their assets, or save settings, in OnDisable/OnDestroy.
    struct AssetsReset {
        ~AssetsReset();
    } assetsReset_;

protected:
    World world;
};

}  // namespace mh::test
