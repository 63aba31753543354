// The run commands as a player uses them: --run plays a code's dungeons and refuses another content's in
// one line, --daily gives everyone the day's seed, --record then --replay prints the same last line and
// "replay: matched", and --continue goes on from a saved run or begins a new one.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "flow/RunCode.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Starts the built game as a child process and judges it by what it prints and the status it exits
// with. Run fills an Output, and the tests then pick values out of its text with Find and RanLine,
// where an empty string means the pattern was not found. The runs of one test share a data folder,
// which carries a save from one process to the next, so the order of the Run calls matters.
struct Output {
    std::string text;
    // Stays -1 when the process could not be started or was ended by a signal, so it cannot be
    // mistaken for an exit status.
    int status = -1;
    // The pattern needs one capture group, since group 1 of the first match is what comes back.
    std::string Find(const std::string& pattern) const {
        std::smatch m;
        return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
    }
    // The last line on standard output before the replay's verdict.
    std::string RanLine() const { return Find("(murkhold: ran [^\n]*)\n"); }
};

// GoogleTest builds a new fixture for each test, so every test begins with its own scratch folder.
class RunCommandsTest : public ::testing::Test {
protected:
    // The arguments go to the shell as one string and are split there on spaces, so a caller can
    // pass several options at once.
    Output Run(const std::string& arguments) {
        // Standard error is folded into standard output, so text holds log lines and results
        // alike.
        std::string command = std::string(MURKHOLD_BINARY) + " --headless --data-dir " +
                              (scratch.path() / "data").string() + " " + arguments + " 2>&1";
        Output out;
        if (FILE* p = popen(command.c_str(), "r")) {
            // A line longer than the buffer arrives in several pieces, which appending joins
            // again.
            std::array<char, 512> buffer;
            while (fgets(buffer.data(), int(buffer.size()), p))
                out.text += buffer.data();
            // pclose waits for the child to end; the loop above has read to the end of its output
            // by then.
            int status = pclose(p);
            out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return out;
    }
    // For files a test hands to the game itself; they lie beside the data folder, not in it.
    std::string Path(const std::string& name) const { return (scratch.path() / name).string(); }

    test::TempDir scratch;
};

TEST_F(RunCommandsTest, ARunCodePlaysItsSeedsDungeonsAndAnotherContentsIsRefused) {
    Output bySeed = Run("--frames 60 --seed 31337");
    const std::string code = bySeed.Find("info: run (MURK-[0-9A-Z-]+)\n");
    EXPECT_EQ(code, RunCodeText(31337)) << bySeed.text;
    // Only the code is passed this time, so the seed printed below has to come out of it.
    Output byCode = Run("--frames 60 --run " + code);
    EXPECT_EQ(byCode.Find("info: seed (\\d+)\n"), "31337") << byCode.text;
    EXPECT_EQ(byCode.RanLine(), bySeed.RanLine());

    // The same seed under the next content version: only the version can be the ground for
    // refusal.
    Output other = Run("--frames 60 --run " + RunCode{31337, kContentVersion + 1}.Text());
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.text.find("is from content version " + std::to_string(kContentVersion + 1)),
              std::string::npos)
        << other.text;
    // Both streams are in text, so a single newline means that neither printed anything more.
    EXPECT_EQ(std::count(other.text.begin(), other.text.end(), '\n'), 1) << "one line: " << other.text;
    EXPECT_EQ(Run("--frames 60 --run MURK-0000-0").status, 2);
}

TEST_F(RunCommandsTest, TheDailyRunIsTheSameForTheDateAndSaysSo) {
    // The second run finds whatever the first left in the data folder and must still end with the
    // same line.
    Output a = Run("--frames 30 --daily 2026-12-25"), b = Run("--frames 30 --daily 2026-12-25");
    EXPECT_NE(a.text.find("info: daily run of 2026-12-25"), std::string::npos) << a.text;
    EXPECT_EQ(a.Find("info: seed (\\d+)\n"), std::to_string(DailySeed("2026-12-25")));
    EXPECT_EQ(a.RanLine(), b.RanLine());
    Output today = Run("--frames 30 --daily");
    EXPECT_NE(today.text.find("info: daily run of " + TodayUtc()), std::string::npos) << today.text;
    // Written in the right form, but February has no 30th day, so checking the shape alone would
    // let it through.
    Output wrong = Run("--daily 2026-02-30");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.text.find("--daily needs a date as YYYY-MM-DD"), std::string::npos) << wrong.text;
}

TEST_F(RunCommandsTest, ARecordedRunReplaysToTheSameLastLine) {
    const std::string script = Path("walk.json");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game opens it.
    std::ofstream(script) << R"({ "events": [ { "frame": 5, "stick": "move", "value": [1, 0.4] },
        { "frame": 150, "key": "Space", "down": true }, { "frame": 152, "key": "Space", "down": false },
        { "frame": 200, "button": "fire", "down": true }, { "frame": 260, "stick": "move", "value": [0, -1] } ] })";
    // 400 frames run well past the last scripted event, at frame 260.
    Output recorded = Run("--frames 400 --seed 8 --script " + script + " --record " + Path("r.rep"));
    ASSERT_EQ(recorded.status, 0) << recorded.text;
    // The replay is given the file and nothing else: no seed, frame count or script.
    Output replayed = Run("--replay " + Path("r.rep"));
    EXPECT_EQ(replayed.status, 0) << replayed.text;
    EXPECT_EQ(replayed.RanLine(), recorded.RanLine()) << replayed.text;
    // ends_with also requires the verdict to be the very last thing printed.
    EXPECT_TRUE(replayed.text.ends_with("replay: matched\n")) << replayed.text;

    // Cut short, as a killed recording leaves it.
    std::filesystem::resize_file(Path("r.rep"), std::filesystem::file_size(Path("r.rep")) / 2);
    Output cut = Run("--replay " + Path("r.rep"));
    EXPECT_EQ(cut.status, 2);
    EXPECT_NE(cut.text.find("is truncated"), std::string::npos) << cut.text;
}

TEST_F(RunCommandsTest, ContinueGoesOnFromTheSavedRunOrBeginsANewOne) {
    Output fresh = Run("--frames 30 --continue");
    EXPECT_NE(fresh.text.find("no saved run to continue: a new run begins"), std::string::npos) << fresh.text;
    // That run saved its level's start and was never ended: the next start offers it, --continue takes it.
    const std::string seed = fresh.Find("info: seed (\\d+)\n");
    // Without this stop, two runs that both print no seed would compare equal below, empty string
    // against empty string.
    ASSERT_FALSE(seed.empty()) << fresh.text;
    Output again = Run("--frames 30 --continue");
    EXPECT_NE(again.text.find("continuing the saved run on level 1"), std::string::npos) << again.text;
    EXPECT_EQ(again.Find("info: seed (\\d+)\n"), seed);

    // Replaces the save with one that breaks off after its level line.
    std::ofstream(scratch.path() / "data" / "run-save.txt") << "murkhold run save 1\nlevel 1\n";
    Output damaged = Run("--frames 30 --continue");
    EXPECT_NE(damaged.text.find("is damaged"), std::string::npos) << damaged.text;
    EXPECT_NE(damaged.text.find("a new run begins"), std::string::npos) << damaged.text;
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "data" / "run-save.txt.damaged"));
}

}  // namespace
}  // namespace mh
