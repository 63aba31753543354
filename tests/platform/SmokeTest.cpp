/*
 * Three 0.1 s frames must leave the frame count at 3 and the clock near 0.3 s.
 */
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

TEST_F(WorldTest, FramesAdvanceTheClock) {
    RunFrames(3, 0.1f);
    EXPECT_EQ(world.time().frameCount, 3u);
    EXPECT_NEAR(world.time().time, 0.3, 1e-6);
}

}  // namespace
}  // namespace mh
