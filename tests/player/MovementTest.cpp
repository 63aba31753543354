/*
 * Checks the movement data and the components that turn movement requests into motion of the body.
 * The data tests cover the choice of a move speed and the check of the roll values. The others
 * raise velocity, idle and move-to-position requests on a player: the first two show on the body's
 * velocity at once, the last one at the next physics step.
 */
#include <gtest/gtest.h>

#include "PlayerFixtures.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "player/MovementDetailsSO.h"
#include "player/Player.h"
#include "player/PlayerControl.h"

namespace mh {
namespace {

using test::PlayerTest;

TEST_F(PlayerTest, AMoveSpeedRangeOfOneValueDrawsNothing) {
    MovementDetailsSO fixed;  // 8 … 8
    Random::InitState(7);
    // Had this call drawn from the AI stream, the number taken next would be the second after the
    // seed and would differ from the first one taken after seeding again.
    EXPECT_EQ(fixed.GetMoveSpeed(), 8);
    uint32_t next = Random::Stream(RandomStream::AI).NextU32();
    Random::InitState(7);
    EXPECT_EQ(Random::Stream(RandomStream::AI).NextU32(), next);
}

TEST(MovementDetailsTest, RollDataThatCanJumpOverTheArrivalZoneIsAFinding) {
    // What counts is the step, speed times 0.02: 20 gives 0.4 and passes, 22 gives 0.44 and is
    // reported. A distance with no speed is a finding as well, while zero for both is not.
    struct Case {
        float rollSpeed, rollDistance;
        size_t findings;
    } cases[] = {{10, 4, 0}, {20, 3.5f, 0}, {22, 3.5f, 1}, {0, 3, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rollSpeed);
        MovementDetailsSO m;
        m.rollSpeed = c.rollSpeed;
        m.rollDistance = c.rollDistance;
        EXPECT_EQ(m.Problems(0.02f).size(), c.findings);
    }
}

TEST_F(PlayerTest, AMoveSpeedRangeIsDrawnOncePerMover) {
    ASSERT_NE(MakePlayer({"A"}, "A", {0, 0}, R"({ "minMoveSpeed": 4, "maxMoveSpeed": 6 })"), nullptr);
    float speed = control->moveSpeed;
    EXPECT_GE(speed, 4);
    EXPECT_LE(speed, 6);
    Frames(3, [](InputState& s) { s.SetStick("move", {1, 0}); });
    // Compared for exact equality, because the request has to carry the stored speed and not a new
    // draw from the range.
    EXPECT_EQ(probe->velocities.back().moveSpeed, speed);
}

TEST_F(PlayerTest, VelocityRequestsKeepTheirLengthAndIdleStopsAtOnce) {
    ASSERT_NE(MakePlayer(), nullptr);
    auto* body = player->entity().GetComponent<Rigidbody2D>();
    // The direction is used as it is: 0.7 * 8 = 5.6 on each axis. Normalizing it first would give
    // about 5.66.
    player->movementByVelocityEvent->CallMovementByVelocityEvent({0.7f, 0.7f}, 8);
    EXPECT_FLOAT_EQ(body->velocity().x, 5.6f);
    EXPECT_FLOAT_EQ(body->velocity().y, 5.6f);
    player->idleEvent->CallIdleEvent();
    EXPECT_EQ(body->velocity(), Vector2(0, 0));
}

TEST_F(PlayerTest, AMoveToPositionStepIsSpeedTimesThePhysicsStepWhateverTheDistanceLeft) {
    ASSERT_NE(MakePlayer(), nullptr);
    // With the stick at rest an enabled control raises an idle request each frame, which would
    // interfere with the requests made here.
    player->entity().GetComponent<PlayerControl>()->SetEnabled(false);
    Frame();
    struct Case {
        Vector3 target;
        float expectedX;
    } cases[] = {
        {{0.05f, 0, 0}, 0.2f},  // nearer than one step: the requester must stop it
        {{0, 0, 0}, 0},         // already there
    };
    for (const Case& c : cases) {
        player->transform().SetPosition({0, 0, 0});
        Frame();
        player->movementToPositionEvent->CallMovementToPositionEvent(c.target, {0, 0, 0}, 10, {1, 0}, false);
        EXPECT_EQ(player->GetPlayerPosition().x, 0);  // takes effect at the next step
        Frame();
        EXPECT_NEAR(player->GetPlayerPosition().x, c.expectedX, 1e-4) << "target " << c.target.x;
        EXPECT_NEAR(player->GetPlayerPosition().y, 0, 1e-4);
    }
}

}  // namespace
}  // namespace mh
