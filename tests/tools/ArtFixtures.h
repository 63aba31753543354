#pragma once
// Small sources shared by the art baker tests: a four-colour palette and a grid builder.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "tools/artbaker/ArtBake.h"
#include "tools/artbaker/TileLibrary.h"

namespace mh::artbake::test {

inline constexpr const char* kPalette =
    "# test palette\n"
    "0 #000000 black\n"
    "1 #ff0000 red\n"
    "2 #00ff00 green\n"
    "3 #0000ff80 half blue\n"
    "ramp warm 12\n"
    "ramp cool 23\n";

// A kTileSize grid of fill with the given pixels set, as source text rows.
inline std::string Grid(char fill, const std::vector<std::pair<std::pair<int, int>, char>>& pixels = {}) {
    std::vector<std::string> rows(kTileSize, std::string(kTileSize, fill));
    for (const auto& [at, c] : pixels)
        rows[at.second][at.first] = c;
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// A scratch folder of sources and the baker's command line run over it, its output captured.
class BakerCommandTest : public ::testing::Test {
protected:
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "murkhold-artbake");
        out.str("");
        err.str("");
        return RunArtBake(args, out, err);
    }

    std::filesystem::path Path(const char* relative) const { return dir.path() / relative; }

    mh::test::TempDir dir;
    std::ostringstream out, err;
};

}  // namespace mh::artbake::test
