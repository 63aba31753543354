// murkhold scores: the table's lines, --add, and the exit status for every outcome.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ScoreFixtures.h"
#include "app/CommandLine.h"
#include "app/ScoresCommand.h"
#include "platform/persistence/DataFolder.h"
#include "support/TestWorld.h"
#include "ui/HighScoresFile.h"

namespace mh {
namespace {

// Binary mode keeps line-end bytes as they are, so comparisons are exact. A file that cannot be
// opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the command in process against files in a temporary folder that each test gets for itself.
class ScoresCommandTest : public ::testing::Test {
protected:
    struct Result {
        int status;
        std::string out, err;
    };
    // Takes the arguments through the real parser, then captures both streams. A parse failure
    // marks the test failed and returns status -1, so the empty options are not dereferenced.
    Result Run(std::vector<std::string> args) {
        std::string error;
        auto options = ParseCommandLine(args, error);
        EXPECT_TRUE(options) << error;
        if (!options) return {-1, "", error};
        std::ostringstream out, err;
        int status = RunScoresCommand(*options, out, err);
        return {status, out.str(), err.str()};
    }
    // Stores a table through the game's encoder and returns its path as text, ready to follow
    // --file.
    std::string Write(const HighScores& t) { return dir.Write("scores.dat", EncodeHighScores(t)).string(); }

    test::TempDir dir;
};

TEST_F(ScoresCommandTest, PrintsOneLinePerEntryWithTextsEscaped) {
    HighScores t;
    t.scoreList.Add({"KNIGHT", "LEVEL 2 - THE CELLARS", 1234567});
    t.scoreList.Add({"A\\B\tC", "X\nY\rZ", 0});
    // A missing name must print as \N, while the empty level prints as nothing between its two
    // tabs, so the two stay distinguishable.
    t.scoreList.Add({std::nullopt, "", -3});
    std::string file = Write(t);
    Result r = Run({"scores", "--file", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "1\tKNIGHT\tLEVEL 2 - THE CELLARS\t1234567\n"
              "2\tA\\\\B\\tC\tX\\nY\\rZ\t0\n"
              "3\t\\N\t\t-3\n"
              "count 3\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ScoresCommandTest, TheDataFolderHoldsTheTableUnlessAFileIsNamed) {
    // The folder setting outlives the call and reaches the command without an argument, so the
    // last line of the test puts it back to empty for the tests that follow.
    SetDataFolder(dir.path());
    Result r = Run({"scores"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "count 0\n");
    // Listing a table that does not exist yet reports zero entries and must not create the file;
    // only the --add below does.
    EXPECT_FALSE(FileExists(HighScoresFilePath()));

    r = Run({"scores", "--add", "ADA", "LEVEL 1 - THE GATE", "50"});
    EXPECT_EQ(r.out, "rank 1\n");
    r = Run({"scores"});
    EXPECT_EQ(r.out, "1\tADA\tLEVEL 1 - THE GATE\t50\ncount 1\n");
    EXPECT_TRUE(FileExists(dir.path() / "MurkholdHighScores.dat"));
    SetDataFolder({});
}

TEST_F(ScoresCommandTest, AddRanksAndStoresAsTheGameDoes) {
    std::string file = Write(test::TableOf(3));  // 30, 20, 10
    // The new 20 ties with P2 and must go ahead of it, which gives rank 2 and moves P2 to third.
    Result r = Run({"scores", "--file", file, "--add", "NEW", "LEVEL 3 - THE DEEP", "20"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "rank 2\n");
    r = Run({"scores", "--file", file});
    EXPECT_EQ(r.out,
              "1\tP1\tLEVEL 1 - THE GATE\t30\n"
              "2\tNEW\tLEVEL 3 - THE DEEP\t20\n"
              "3\tP2\tLEVEL 1 - THE GATE\t20\n"
              "4\tP3\tLEVEL 1 - THE GATE\t10\n"
              "count 4\n");

    // A full table has no place for a score below its last: rank 0, nothing stored.
    file = Write(test::TableOf(100));
    // TableOf(100) ends at score 10, so -1 finds no place. The status is still 0, since not
    // ranking is an ordinary outcome, and the bytes are compared to show that the file is
    // unchanged.
    const std::string before = ReadBytes(file);
    r = Run({"scores", "--file", file, "--add", "LOW", "L", "-1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "rank 0\n");
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(ScoresCommandTest, AnUnreadableFileIsReportedAndLeftUntouched) {
    // 300 bytes end inside the shared head, before the list's values at 0x186, so no entry can be
    // read from it.
    const std::string damaged = test::TwoEntryFile().substr(0, 300);
    std::string file = dir.Write("scores.dat", damaged).string();
    // Listing and adding must fail alike: adding to a table that could not be read must not
    // replace the damaged file with a new one.
    for (auto args : {std::vector<std::string>{"scores", "--file", file},
                      std::vector<std::string>{"scores", "--file", file, "--add", "X", "L", "5"}}) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(file), damaged);
        // The command must not set a .damaged copy aside either.
        EXPECT_FALSE(FileExists(file + ".damaged"));
    }
}

TEST_F(ScoresCommandTest, AFailedSaveIsAnErrorAndTheFileStaysAsItWas) {
    std::string file = Write(test::TableOf(2));
    const std::string before = ReadBytes(file);
    // A directory already holding the temporary name stops a file from being opened there, so the
    // save fails before the real table is replaced.
    std::filesystem::create_directory(file + ".tmp");  // the temporary file cannot be made
    Result r = Run({"scores", "--file", file, "--add", "X", "L", "5"});
    EXPECT_EQ(r.status, 1);
    // No rank may be printed for an entry that was not stored. Status 1 also tells a failed save
    // from the 3 of an unreadable table.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(ScoresCommandTest, TheAddOptionIsParsed) {
    std::string error;
    // The three values after --add are taken as they stand, even when empty or starting with a
    // dash, and --file after them is still seen as an option. The score is the lowest int64_t, the
    // edge of the accepted range.
    auto o = ParseCommandLine({"scores", "--add", "-A-", "", "-9223372036854775808", "--file", "f"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->addScore);
    EXPECT_EQ(o->addName, "-A-");
    EXPECT_EQ(o->addLevel, "");
    EXPECT_EQ(o->addPoints, INT64_MIN);
    EXPECT_EQ(o->scoresFile, "f");

    // Each case pairs bad arguments with a piece of the message they must give: too few values,
    // trailing text after the digits, a number beyond int64_t, and --add with another command.
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{"scores", "--add", "A", "L"}, "--add needs NAME LEVEL SCORE"},
        {{"scores", "--add", "A", "L", "12x"}, "whole number for SCORE, not 12x"},
        {{"scores", "--add", "A", "L", "99999999999999999999"}, "whole number"},
        {{"validate", "--add", "A", "L", "1"}, "--add belongs to the scores command"},
    };
    // The same error string serves every case, so each failed parse has to put its own message
    // there for the fragment to be found.
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseCommandLine(c.args, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace mh
