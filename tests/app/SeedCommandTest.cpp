// The program's seeds, as a player sees them: a run without --seed draws a fresh one and says it in one
// line, and --seed N plays the same run again.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace mh {
namespace {

struct HeadlessRun {
    std::string seed, state;
};

HeadlessRun Headless(const std::string& arguments) {
    // Its own data folder: a test never writes the player's settings.
    std::string data = (std::filesystem::temp_directory_path() / "murkhold-seed-test").string();
    std::string command = std::string(MURKHOLD_BINARY) + " --headless --frames 90 --data-dir " + data + " " +
                          arguments + " 2>&1";
    std::string output;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer;
        while (fgets(buffer.data(), int(buffer.size()), p))
            output += buffer.data();
        pclose(p);
    }
    HeadlessRun run;
    std::smatch m;
    if (std::regex_search(output, m, std::regex("info: seed (\\d+)\n"))) run.seed = m[1];
    if (std::regex_search(output, m, std::regex("state ([0-9a-f]{16})"))) run.state = m[1];
    EXPECT_FALSE(run.seed.empty()) << output;
    EXPECT_FALSE(run.state.empty()) << output;
    return run;
}

TEST(SeedCommandTest, AFreshSeedEachRunUnlessOneIsGiven) {
    HeadlessRun a = Headless(""), b = Headless("");
    EXPECT_NE(a.seed, b.seed) << "two runs without --seed draw two seeds";
    EXPECT_NE(a.state, b.state);
    HeadlessRun again = Headless("--seed " + a.seed);
    EXPECT_EQ(again.seed, a.seed);
    EXPECT_EQ(again.state, a.state) << "--seed replays the run that said it";
}

}  // namespace
}  // namespace mh
