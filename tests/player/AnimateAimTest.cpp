/*
 * Checks how aim, roll, walk and idle requests turn into animator parameters, and how an aim
 * request turns and mirrors the weapon's rotation point. The fixture makes a player and switches
 * its control off; its tests then raise the player's events by hand and read the result with no
 * frame in between, so the handlers have to act within the call. Aim and roll parameters form two
 * groups, and a request of one kind has to clear the other. The last test uses the plain player
 * fixture and runs a frame before it reads the animation speed.
 */
#include <gtest/gtest.h>

#include "PlayerFixtures.h"
#include "core/AimWeaponEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/Settings.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "player/Player.h"
#include "player/PlayerControl.h"

namespace mh {
namespace {

using test::PlayerTest;

constexpr int kAims[] = {Settings::aimUp,    Settings::aimUpRight, Settings::aimUpLeft,
                         Settings::aimRight, Settings::aimLeft,    Settings::aimDown};
constexpr int kRolls[] = {Settings::rollUp, Settings::rollRight, Settings::rollLeft, Settings::rollDown};

class AnimateAimTest : public PlayerTest {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the tests can use
        // player without checking it again.
        ASSERT_NE(MakePlayer(), nullptr);
        // Requests below come from the tests alone.
        player->entity().GetComponent<PlayerControl>()->SetEnabled(false);
        animator = player->animator;
        rotationPoint = &player->entity().FindChild("WeaponRotationPoint")->transform();
    }
    // The parameters of the group that are set, by id.
    std::vector<int> SetOf(std::span<const int> group) const {
        // Keeps the order of the group. Comparing the result with a one-element list shows both
        // that this parameter is set and that no other of its group is.
        std::vector<int> on;
        for (int id : group)
            if (animator->GetBool(id)) on.push_back(id);
        return on;
    }
    void Aim(AimDirection d, float angle) { player->aimWeaponEvent->CallAimWeaponEvent(d, angle, 0, {}); }
    void Roll(Vector2 direction, bool isRolling) {
        player->movementToPositionEvent->CallMovementToPositionEvent({}, {}, 10, direction, isRolling);
    }

    Animator* animator = nullptr;
    Transform* rotationPoint = nullptr;
};

TEST_F(AnimateAimTest, AimRequestsSetExactlyOneAimParameterAndMirrorTheWeaponToTheLeft) {
    struct Case {
        AimDirection direction;
        float angle;
        int parameter;
        float scaleY;
    } cases[] = {
        {AimDirection::Up, 90, Settings::aimUp, 1},
        {AimDirection::UpRight, 45, Settings::aimUpRight, 1},
        {AimDirection::UpLeft, 135, Settings::aimUpLeft, -1},
        {AimDirection::Right, 0, Settings::aimRight, 1},
        {AimDirection::Left, 180, Settings::aimLeft, -1},
        {AimDirection::Down, -90, Settings::aimDown, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        // Leaves a roll parameter set on purpose, so that the empty roll list below shows the aim
        // request cleared it.
        Roll({1, 0}, true);
        Aim(c.direction, c.angle);
        EXPECT_EQ(SetOf(kAims), std::vector<int>{c.parameter});
        EXPECT_TRUE(SetOf(kRolls).empty());
        EXPECT_FLOAT_EQ(rotationPoint->rotation(), c.angle);
        EXPECT_EQ(rotationPoint->localScale(), Vector3(1, c.scaleY, 0));
    }
}

TEST_F(AnimateAimTest, RollPoseFollowsTheSidewaysPartFirstAndOnlyForRolls) {
    // A sideways part other than zero decides the pose: (0.5, 0.9) rolls right and (-0.1, -1)
    // rolls left although the vertical part is larger. The last two cases set no roll parameter,
    // yet still have to clear the aim.
    struct Case {
        Vector2 direction;
        bool isRolling;
        std::vector<int> rolls;
    } cases[] = {
        {{0.5f, 0.9f}, true, {Settings::rollRight}},
        {{-0.1f, -1}, true, {Settings::rollLeft}},
        {{0, -1}, true, {Settings::rollDown}},
        {{0, 1}, true, {Settings::rollUp}},
        {{0, 0}, true, {}},
        {{1, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.direction.x << ", " << c.direction.y << " rolling " << c.isRolling);
        Aim(AimDirection::Up, 90);
        Roll(c.direction, c.isRolling);
        EXPECT_EQ(SetOf(kRolls), c.rolls);
        EXPECT_TRUE(SetOf(kAims).empty());
    }
}

TEST_F(AnimateAimTest, WalkingAndIdleClearTheRollAndSetTheMovementPair) {
    Roll({1, 0}, true);
    player->movementByVelocityEvent->CallMovementByVelocityEvent({1, 0}, 8);
    EXPECT_TRUE(SetOf(kRolls).empty());
    EXPECT_TRUE(animator->GetBool(Settings::isMoving));
    EXPECT_FALSE(animator->GetBool(Settings::isIdle));
    // A roll step leaves the movement pair as it was.
    Roll({0, 1}, true);
    EXPECT_TRUE(animator->GetBool(Settings::isMoving));
    player->idleEvent->CallIdleEvent();
    EXPECT_TRUE(SetOf(kRolls).empty());
    EXPECT_FALSE(animator->GetBool(Settings::isMoving));
    EXPECT_TRUE(animator->GetBool(Settings::isIdle));
}

TEST_F(PlayerTest, AnimationSpeedFollowsTheMoveSpeed) {
    // Equal bounds fix the speed at 12, which is 1.5 times the 8 that a default MovementDetailsSO
    // gives.
    ASSERT_NE(MakePlayer({"A"}, "A", {0, 0}, R"({ "minMoveSpeed": 12, "maxMoveSpeed": 12 })"), nullptr);
    Frame();
    EXPECT_FLOAT_EQ(player->animator->speed, 1.5f);
}

}  // namespace
}  // namespace mh
