// The autoplay bot on the real game scene: the first level of fixed seeds played to an end, a whole level
// played through its boss to the next level's title, a run that cannot move on called stuck in the room it
// stands in, and the command printing what it played.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "dungeon/DungeonLevelSO.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using ::testing::MatchesRegex;

class AutoplayTest : public test::WorldTest {
protected:
    // The game scene with that seed, before its first frame.
    bool Load(uint64_t seed) {
        // The seed is set before the scene loads, so that whatever loading draws at random already
        // follows it.
        world.SeedRun(seed);
        world.LoadScene("MainGameScene");
        gameManager = GameManager::Instance();
        // False means the scene brought no game manager. Tests assert on it, because they use the
        // pointer without further checks.
        return gameManager != nullptr;
    }
    std::string Message() const {
        return gameManager->messageTextLabel ? gameManager->messageTextLabel->text : "(no label)";
    }

    GameManager* gameManager = nullptr;
};

// Level 1 of a few seeds under the sanitizers: each ends, cleared or lost, and never stuck.
class AutoplayLevelTest : public AutoplayTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(AutoplayLevelTest, PlaysTheFirstLevelToAnEnd) {
    ASSERT_TRUE(Load(GetParam()));
    AutoplayOptions options;
    options.levels = 1;
    const AutoplayResult result = RunAutoplay(world, options);
    // Won is not accepted here: with one level asked for, the run must stop as Cleared before the
    // game is over.
    EXPECT_TRUE(result.outcome == AutoplayOutcome::Cleared || result.outcome == AutoplayOutcome::Lost)
        << AutoplayResultLine(result);
    EXPECT_EQ(result.levelsCleared, result.outcome == AutoplayOutcome::Cleared ? 1 : 0);
    // After a cleared level the result names the level that follows, so one cleared level gives 2.
    // A lost run names the level it was lost on, which is 1.
    EXPECT_EQ(result.level, result.outcome == AutoplayOutcome::Cleared ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayLevelTest, ::testing::Values(2u, 3u, 4u));

TEST_F(AutoplayTest, AWholeLevelPlayedReachesTheNextLevelsTitle) {
    ASSERT_TRUE(Load(1));
    AutoplayOptions options;
    options.levels = 1;
    std::vector<std::string> said;
    // The callback keeps a reference to the local list, which outlives the call to RunAutoplay.
    options.onLine = [&](const std::string& line) { said.push_back(line); };
    const AutoplayResult result = RunAutoplay(world, options);

    ASSERT_EQ(result.outcome, AutoplayOutcome::Cleared) << AutoplayResultLine(result);
    EXPECT_EQ(result.levelsCleared, 1);
    EXPECT_EQ(result.level, 2);
    // One level played gives one line, and the callback must have received the same text that the
    // result keeps.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said, result.levelLines);
    // The expression has to match the whole line, not a part of it. Digits are left open because
    // time and score depend on how the bot plays, while the level name and the wording are fixed.
    EXPECT_THAT(
        said[0],
        MatchesRegex(R"(level 1 "The Drowned Crypt": cleared in [0-9]+\.[0-9] s game time, score [0-9,]+)"));
    EXPECT_THAT(
        AutoplayResultLine(result),
        MatchesRegex("result: cleared 1 of 3 levels score [0-9,]+ game time [0-9]+\\.[0-9] s frames [0-9]+ "
                     "wall [0-9]+\\.[0-9] s chests [0-9]+"));
    EXPECT_GT(result.score, 0);

    // Level 2 has begun: its title holds the screen.
    EXPECT_EQ(gameManager->currentDungeonLevelListIndex, 1);
    const DungeonLevelSO* level = gameManager->GetCurrentDungeonLevel();
    ASSERT_NE(level, nullptr);
    std::string title = "LEVEL 2\n\n" + level->levelName;
    // The screen shows the title in capitals, so the expected text is raised too. The cast matters
    // because toupper is undefined for negative char values.
    for (char& c : title)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Message(), title);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
}

TEST_F(AutoplayTest, ARunThatCannotMoveOnIsStuckInItsRoom) {
    ASSERT_TRUE(Load(5));
    // A player who is not there to steer: the level starts and then nothing changes.
    Player* player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);
    // Only the player's entity is switched off. The game goes on running, so game time still
    // passes while the bot has nothing it can move.
    player->entity().SetActive(false);
    AutoplayOptions options;
    options.stuckSeconds = 10;
    const AutoplayResult result = RunAutoplay(world, options);

    EXPECT_EQ(result.outcome, AutoplayOutcome::Stuck);
    EXPECT_EQ(result.level, 1);
    EXPECT_EQ(result.room, "Entrance");
    EXPECT_EQ(AutoplayExitStatus(result.outcome), 3);
    // The limit counts from the last change, not from the start, so the total exceeds 10 seconds
    // by the time the level took to begin.
    EXPECT_GT(result.gameSeconds, 10);
    EXPECT_LT(result.gameSeconds, 20) << "stuck is called soon after the last change";
    EXPECT_THAT(AutoplayResultLine(result),
                MatchesRegex("result: stuck on level 1 room \"Entrance\" score 0 game "
                             "time [0-9.]+ s frames [0-9]+ wall [0-9.]+ s chests 0"));
}

// Works on a hand-filled result with no world, so the exact text can be compared. The numbers show
// the formatting: 52310 gains a comma, 1234.46 rounds to 1234.5 and 3.14 to 3.1.
TEST(AutoplayResultLineTest, EachOutcomeAsTheCommandSaysIt) {
    AutoplayResult r;
    r.score = 52310;
    r.gameSeconds = 1234.46;
    r.frames = 74070;
    r.wallSeconds = 3.14;
    r.chests = 2;
    r.level = 2;
    r.levelCount = 3;
    r.levelsCleared = 1;
    r.room = "MediumRoom_A";
    const std::string tail = " score 52,310 game time 1234.5 s frames 74070 wall 3.1 s chests 2";
    // The same result is printed under each outcome, which picks the fields it needs: the level
    // for a loss, the counts for a clear, the level and room for a stuck run. Losing still exits
    // with 0; stuck alone gives 3.
    const struct {
        AutoplayOutcome outcome;
        std::string line;
        int status;
    } cases[] = {
        {AutoplayOutcome::Won, "result: won" + tail, 0},
        {AutoplayOutcome::Lost, "result: lost on level 2" + tail, 0},
        {AutoplayOutcome::Cleared, "result: cleared 1 of 3 levels" + tail, 0},
        {AutoplayOutcome::Stuck, "result: stuck on level 2 room \"MediumRoom_A\"" + tail, 3},
    };
    for (const auto& c : cases) {
        r.outcome = c.outcome;
        EXPECT_EQ(AutoplayResultLine(r), c.line);
        EXPECT_EQ(AutoplayExitStatus(c.outcome), c.status) << c.line;
    }
}

TEST(AutoplayCommandLineTest, LevelsIsACountFromOne) {
    std::string error;
    std::optional<Options> o = ParseCommandLine({"--headless", "--autoplay", "--levels", "2"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->command, Command::Headless);
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(o->levels, 2);
    // Without the option the count is 0, which stands for no limit.
    EXPECT_EQ(ParseCommandLine({"--headless", "--autoplay"}, error)->levels, 0) << "the whole game";
    // Zero, text and a negative number are each refused, and the message must name the option at
    // fault.
    for (const char* wrong : {"0", "x", "-1"}) {
        EXPECT_FALSE(ParseCommandLine({"--headless", "--autoplay", "--levels", wrong}, error)) << wrong;
        EXPECT_NE(error.find("--levels"), std::string::npos) << error;
    }
}

// The command itself, as a player or the soak script runs it.
TEST(AutoplayCommandTest, PlaysTheLevelsAskedForAndSaysSo) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "murkhold-autoplay-test";
    // Error output is thrown away, so the text compared below is what the command prints to
    // standard output.
    const std::string command = std::string(MURKHOLD_BINARY) +
                                " --headless --autoplay --seed 1 --levels 1 --data-dir " + data.string() +
                                " 2>/dev/null";
    std::string output;
    // If popen fails, status stays -1, which WIFEXITED does not take for a normal exit, so the
    // test fails instead of passing unrun.
    int status = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer;
        while (fgets(buffer.data(), int(buffer.size()), p))
            output += buffer.data();
        // pclose waits for the command to end and returns a wait status, not the exit code, hence
        // the macros below.
        status = pclose(p);
    }
    // Removed before the assertions, so a failing run leaves no folder behind.
    std::filesystem::remove_all(data);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The whole output must match, so one extra line on standard output fails the test.
    EXPECT_THAT(output,
                MatchesRegex("level 1 \"The Drowned Crypt\": cleared in [0-9.]+ s game time, score [0-9,]+\n"
                             "result: cleared 1 of 3 levels score [0-9,]+ game time [0-9.]+ s frames [0-9]+ "
                             "wall [0-9.]+ s chests [0-9]+\n"));
}

}  // namespace
}  // namespace mh
