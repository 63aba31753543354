/*
 * Feeds argument lists to ParseCommandLine and checks both outcomes: a filled options value, or an
 * empty result with the reason left in the error string. The lists leave out the program's own
 * name, so the first element is already a command or an option.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace mh {
namespace {

TEST(CommandLine, ReadsEachCommandAndItsOptions) {
    std::string error;
    auto o = ParseCommandLine(
        {"dungeon", "--level", "2", "--seed", "99", "--png", "out.png", "--data-dir", "/tmp/d"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->command, Command::Dungeon);
    EXPECT_EQ(o->level, 2);
    EXPECT_EQ(o->seed, 99u);
    EXPECT_EQ(o->pngFile, "out.png");
    EXPECT_EQ(o->dataDir, "/tmp/d");

    // No command word is given here; the --headless option itself selects the command.
    o = ParseCommandLine({"--headless", "--autoplay", "--seed", "5"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->command, Command::Headless);
    EXPECT_TRUE(o->autoplay);

    // The -1 begins with a dash yet has to be taken as the value of --to, giving toX -1 and toY
    // 10.
    o = ParseCommandLine({"path", "--template", "rooms/SmallRoom_A.tmj", "--from", "2,3", "--to", "-1,10"},
                         error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->command, Command::Path);
    EXPECT_EQ(o->templatePath, "rooms/SmallRoom_A.tmj");
    EXPECT_EQ((std::vector<int>{o->fromX, o->fromY, o->toX, o->toY}), (std::vector<int>{2, 3, -1, 10}));

    o = ParseCommandLine({}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->command, Command::Play);
}

TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{"fly"}, "unknown command fly"},       {{"--seed"}, "--seed needs a value"},
        {{"--seed", "x1"}, "whole number"},     {{"--frames", "-3"}, "whole number"},
        {{"dungeon", "--level", "1"}, "--png"}, {{"--wat"}, "unknown option --wat"},
    };
    for (const auto& c : cases) {
        // A new string for each row, so a message from the row before can't satisfy the search.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace mh
