// murkhold dungeon --level N --seed S --png FILE

#include <stb/stb_image.h>

#include <gmock/gmock.h>

#include "dungeon/DungeonTools.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using DungeonDrawing = test::WorldTest;

// The return value tells the outcomes apart: 0 when the picture is written, 2 for a level that
// does not exist and 1 when the file cannot be written.
TEST_F(DungeonDrawing, DrawsTheLayoutOfALevelAndRefusesALevelThatDoesNotExist) {
    std::string png = (scratch.path() / "layout.png").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunDungeonCommand(2, 17, png), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(
        out, testing::HasSubstr("Level 2 \"Halls of the Hollow King\", seed 17: graph data/dungeon/graphs/"));
    int w = 0, h = 0, channels = 0;
    // stbi_info reads only the image's size and channel count, which proves that the file is a
    // recognisable picture without decoding its pixels.
    ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &channels));
    // A whole level, drawn at several pixels per cell.
    EXPECT_GT(w, 400);
    EXPECT_GT(h, 400);

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunDungeonCommand(9, 1, png), 2);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("there is no level 9"));
    testing::internal::CaptureStderr();
    // The level is valid here but the folders in the path do not exist, so the command gets as far
    // as writing and fails there.
    EXPECT_EQ(RunDungeonCommand(1, 1, (scratch.path() / "no/such/folder/x.png").string()), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("cannot write"));
}

}  // namespace
}  // namespace mh
