#include "player/PlayerControl.h"

#include <gtest/gtest.h>

#include "PlayerFixtures.h"
#include "combat/ActiveWeapon.h"
#include "combat/Weapon.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "player/IUseable.h"
#include "player/Player.h"

namespace mh {
namespace {

using test::PlayerTest;

TEST_F(PlayerTest, MovementStickBecomesVelocityOrIdleWithTheDiagonalFactorOnlyOffBothAxes) {
    struct Case {
        Vector2 stick;
        Vector2 direction;  // the velocity request's; (0, 0) means an idle request
    } cases[] = {
        {{1, 0}, {1, 0}}, {{0, -0.5f}, {0, -0.5f}}, {{0.6f, 0.8f}, {0.42f, 0.56f}}, {{0, 0}, {0, 0}}};
    ASSERT_NE(MakePlayer(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
        probe->Clear();
        Frames(2, [&](InputState& s) { s.SetStick("move", c.stick); });
        if (c.direction == Vector2{0, 0}) {
            EXPECT_EQ(probe->idles, 2);  // every frame
            EXPECT_TRUE(probe->velocities.empty());
        } else {
            ASSERT_EQ(probe->velocities.size(), 2u);
            EXPECT_EQ(probe->idles, 0);
            EXPECT_FLOAT_EQ(probe->velocities.back().moveDirection.x, c.direction.x);
            EXPECT_FLOAT_EQ(probe->velocities.back().moveDirection.y, c.direction.y);
            EXPECT_FLOAT_EQ(probe->velocities.back().moveSpeed, 8);
        }
    }
}

TEST_F(PlayerTest, KeysDriveTheMovementStickAsAnyOtherDeviceDoes) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame([](InputState& s) {
        s.SetKey(Key::W, true);
        s.SetKey(Key::D, true);
    });
    ASSERT_EQ(probe->velocities.size(), 1u);
    EXPECT_FLOAT_EQ(probe->velocities[0].moveDirection.x, 0.7f);
    EXPECT_FLOAT_EQ(probe->velocities[0].moveDirection.y, 0.7f);
    // A stick pushed while one key still holds: the longer push wins, and letting go of the stick hands
    // the movement back to the key.
    Frame([](InputState& s) {
        s.SetKey(Key::W, false);
        s.SetStick("move", {-1, 0});
    });
    EXPECT_FLOAT_EQ(probe->velocities.back().moveDirection.x, -1);
    EXPECT_FLOAT_EQ(probe->velocities.back().moveDirection.y, 0);
    Frame([](InputState& s) { s.SetStick("move", {0, 0}); });
    EXPECT_FLOAT_EQ(probe->velocities.back().moveDirection.x, 1);
    EXPECT_FLOAT_EQ(probe->velocities.back().moveDirection.y, 0);
}

TEST_F(PlayerTest, LookStickAimsPastTheInclusiveThresholdAndFiresWheneverItIsOffCentre) {
    ASSERT_NE(MakePlayer(), nullptr);
    // Inside the threshold square: fires along the aim held so far (none yet: angle 0, Right).
    Frame([](InputState& s) { s.SetStick("look", {0.3f, 0.3f}); });
    ASSERT_EQ(probe->fires.size(), 1u);
    EXPECT_FALSE(probe->fires[0].firePreviousFrame);
    EXPECT_EQ(probe->fires[0].aimDirection, AimDirection::Right);
    EXPECT_FLOAT_EQ(probe->aims.back().aimAngle, 0);

    Frame([](InputState& s) { s.SetStick("look", {0.4f, 0}); });
    EXPECT_EQ(control->pf, Vector3(0.4f, 0, 0));
    EXPECT_TRUE(probe->fires.back().firePreviousFrame);

    Frame([](InputState& s) { s.SetStick("look", {0, 1}); });
    EXPECT_EQ(probe->aims.back().aimDirection, AimDirection::Up);
    EXPECT_FLOAT_EQ(probe->aims.back().aimAngle, 90);

    // Released: the aim holds, nothing fires, and the next press starts a fresh trigger pull.
    probe->Clear();
    Frames(2, [](InputState& s) { s.SetStick("look", {0, 0}); });
    EXPECT_TRUE(probe->fires.empty());
    ASSERT_EQ(probe->aims.size(), 2u);
    EXPECT_FLOAT_EQ(probe->aims.back().aimAngle, 90);
    EXPECT_EQ(probe->aims.back().aimDirection, AimDirection::Up);
    Frame([](InputState& s) { s.SetStick("look", {0.1f, 0}); });
    ASSERT_EQ(probe->fires.size(), 1u);
    EXPECT_FALSE(probe->fires[0].firePreviousFrame);
    EXPECT_FLOAT_EQ(probe->fires[0].aimAngle, 90);
}

TEST_F(PlayerTest, HoldingThePrimaryButtonAwayFromTheInterfaceAimsAtThePointer) {
    ASSERT_NE(MakePlayer(), nullptr);
    Entity* camera = world.CreateEntity("Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition({0, 0, -10});
    camera->AddComponent<Camera>();
    // The screen's centre is the player; the pointer straight above it.
    Vector2 above{world.screenWidth / 2.f, world.screenHeight * 0.9f};
    Frame([&](InputState& s) {
        s.SetPointerPosition(above);
        s.SetMouseButton(0, true);
    });
    ASSERT_FALSE(probe->fires.empty());
    EXPECT_NEAR(probe->aims.back().aimAngle, 90, 1e-3);
    EXPECT_EQ(probe->aims.back().aimDirection, AimDirection::Up);
    probe->Clear();
    Frame([](InputState& s) { s.SetMouseButton(0, false); });
    EXPECT_TRUE(probe->fires.empty());
}

TEST_F(PlayerTest, RollReachesItsTargetOneStepPerPhysicsStepThenCoolsDownAndMayRollAgain) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame([](InputState& s) {
        s.SetStick("move", {1, 0});
        s.SetMouseButton(1, true);
    });
    ASSERT_TRUE(control->isPlayerRolling);
    ASSERT_EQ(probe->moves.size(), 1u);
    EXPECT_TRUE(probe->moves[0].isRolling);
    EXPECT_EQ(probe->moves[0].movePosition, Vector3(4, 0, 0));
    EXPECT_FLOAT_EQ(probe->moves[0].moveSpeed, 10);
    // Each step moves speed × step = 0.2 towards the target; input is skipped meanwhile.
    probe->Clear();
    Frames(5, [](InputState& s) { s.SetMouseButton(1, false); });
    EXPECT_EQ(probe->moves.size(), 5u);
    EXPECT_TRUE(probe->velocities.empty());
    EXPECT_NEAR(player->GetPlayerPosition().x, 1.0f, 1e-4);

    int frames = 0;
    while (control->isPlayerRolling && frames++ < 30)
        Frame([](InputState& s) { s.SetStick("move", {0, 0}); });
    EXPECT_EQ(frames, 14);  // 19 steps of 0.2 and the last 0.2 within reach
    EXPECT_EQ(player->GetPlayerPosition(), Vector3(4, 0, 0));  // placed exactly on the target
    // Set when the last step lands, and already counted down by that frame.
    EXPECT_NEAR(control->playerRollCooldownTimer, 0.5f - kFrame, 1e-6);

    // Within the cooldown a roll press does nothing; once it has run down, the next roll starts.
    Frame([](InputState& s) {
        s.SetStick("move", {1, 0});
        s.SetMouseButton(1, true);
    });
    EXPECT_FALSE(control->isPlayerRolling);
    Frames(30, [](InputState& s) {
        s.SetStick("move", {0, 0});
        s.SetMouseButton(1, false);
    });
    EXPECT_LE(control->playerRollCooldownTimer, 0);
    Frame([](InputState& s) {
        s.SetStick("move", {0, 1});
        s.SetMouseButton(1, true);
    });
    EXPECT_TRUE(control->isPlayerRolling);
}

TEST_F(PlayerTest, AWallStopsTheRollWhereTheBodyStoppedWithoutCooldown) {
    ASSERT_NE(MakePlayer(), nullptr);
    Wall({2.5f, 0}, {1, 4});  // its face at x = 2, the body's radius 0.4
    Frame();
    Frame([](InputState& s) {
        s.SetStick("move", {1, 0});
        s.SetMouseButton(1, true);
    });
    ASSERT_TRUE(control->isPlayerRolling);
    Frames(20, [](InputState& s) { s.SetMouseButton(1, false); });
    EXPECT_FALSE(control->isPlayerRolling);
    EXPECT_LT(player->GetPlayerPosition().x, 1.7f);
    EXPECT_GT(player->GetPlayerPosition().x, 1.3f);
    EXPECT_LE(control->playerRollCooldownTimer, 0);

    // Leaning on the wall, a roll away from it runs its whole length.
    Frame([](InputState& s) {
        s.SetStick("move", {-1, 0});
        s.SetMouseButton(1, true);
    });
    ASSERT_TRUE(control->isPlayerRolling);
    Frames(30, [](InputState& s) {
        s.SetStick("move", {0, 0});
        s.SetMouseButton(1, false);
    });
    EXPECT_FALSE(control->isPlayerRolling);
    EXPECT_NEAR(player->GetPlayerPosition().x, 1.6f - 4, 0.1f);
    EXPECT_GT(control->playerRollCooldownTimer, 0);
}

TEST_F(PlayerTest, DisabledControlStopsThePlayerAndRaisesNothingUntilEnabled) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame([](InputState& s) { s.SetStick("move", {1, 0}); });
    probe->Clear();
    control->DisablePlayer();
    EXPECT_EQ(probe->idles, 1);
    Frames(3, [](InputState& s) { s.SetStick("look", {1, 0}); });
    EXPECT_EQ(probe->idles, 1);
    EXPECT_TRUE(probe->velocities.empty());
    EXPECT_TRUE(probe->aims.empty());
    EXPECT_TRUE(probe->fires.empty());
    control->EnablePlayer();
    Frame();
    EXPECT_EQ(probe->aims.size(), 1u);
}

TEST_F(PlayerTest, WeaponSelectionWrapsAroundAndIgnoresNumbersOutsideTheList) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame();  // the starting weapon A is weapon 1
    ASSERT_EQ(control->currentWeaponIndex, 1);
    auto active = [&] { return player->activeWeapon->GetCurrentWeapon(); };

    control->PreviousWeapon();
    EXPECT_EQ(control->currentWeaponIndex, 3);
    EXPECT_EQ(active(), player->weaponList[2]);
    control->NextWeapon();
    EXPECT_EQ(control->currentWeaponIndex, 1);
    EXPECT_EQ(active(), player->weaponList[0]);

    // Wheel down is the previous weapon, a digit selects by number, a number past the list does nothing.
    Frame([](InputState& s) { s.AddWheel({0, -1}); });
    EXPECT_EQ(control->currentWeaponIndex, 3);
    Frame([](InputState& s) { s.SetKey(Key::Digit2, true); });
    EXPECT_EQ(control->currentWeaponIndex, 2);
    probe->Clear();
    Frame([](InputState& s) {
        s.SetKey(Key::Digit2, false);
        s.SetKey(Key::Digit5, true);
    });
    EXPECT_EQ(control->currentWeaponIndex, 2);
    EXPECT_TRUE(probe->activeWeapons.empty());
    control->SetWeaponByIndex(0);
    EXPECT_EQ(control->currentWeaponIndex, 2);
}

TEST_F(PlayerTest, CurrentWeaponToTheFrontRenumbersTheList) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame();
    std::vector<Weapon*> before = player->weaponList;  // A, B, C
    control->SetWeaponByIndex(3);
    control->SetCurrentWeaponToFirstInTheList();
    ASSERT_EQ(player->weaponList.size(), 3u);
    EXPECT_EQ(player->weaponList, (std::vector<Weapon*>{before[2], before[0], before[1]}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(player->weaponList[size_t(i)]->weaponListPosition, i + 1);
    EXPECT_EQ(control->currentWeaponIndex, 1);
    EXPECT_EQ(player->activeWeapon->GetCurrentWeapon(), before[2]);
}

TEST_F(PlayerTest, OnScreenAndGamepadButtonsPressTheSameActionsAsTheKeys) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame();
    // An on-screen button tapped inside one frame: pressed from the next frame, released the one after.
    world.input().SetButtonNextFrame("nextWeapon", true, InputSource::Touch);
    world.input().SetButtonNextFrame("nextWeapon", false, InputSource::Touch);
    EXPECT_EQ(control->currentWeaponIndex, 1);
    Frame();
    EXPECT_EQ(control->currentWeaponIndex, 2);
    Frame();
    EXPECT_EQ(control->currentWeaponIndex, 2);  // once per press
    // The pad's left shoulder, through the bindings.
    GamepadState pad;
    pad.connected = true;
    pad.buttons[size_t(PadButton::LeftShoulder)] = true;
    Frame([&](InputState& s) { s.SetGamepad(pad); });
    Frame();  // still held
    EXPECT_EQ(control->currentWeaponIndex, 1);
    // The pad's fire trigger fires along the aim held, with the look stick at rest.
    probe->Clear();
    pad = {};
    pad.connected = true;
    pad.rightTrigger = 1;
    Frame([&](InputState& s) { s.SetGamepad(pad); });
    ASSERT_EQ(probe->fires.size(), 1u);
    pad.rightTrigger = 0;
    Frame([&](InputState& s) { s.SetGamepad(pad); });
    EXPECT_EQ(probe->fires.size(), 1u);
    // Minus brings the weapon in hand to the front, as the pad's stick click and its on-screen button do.
    control->SetWeaponByIndex(3);
    Weapon* third = player->weaponList[2];
    Frame([](InputState& s) { s.SetKey(Key::Minus, true); });
    EXPECT_EQ(player->weaponList.front(), third);
    Frame([](InputState& s) { s.SetKey(Key::Minus, false); });

    Frame([](InputState& s) {
        s.SetKey(Key::Space, true);
        s.SetStick("move", {0, 1});
    });
    EXPECT_TRUE(control->isPlayerRolling);
}

TEST_F(PlayerTest, ReloadKeyAsksOnlyForAPartlyEmptyClipThatTheReserveCanRefill) {
    ASSERT_NE(MakePlayer(), nullptr);
    Frame();
    Weapon* weapon = player->activeWeapon->GetCurrentWeapon();
    ASSERT_NE(weapon, nullptr);
    struct Case {
        int clip, total;
        bool reloading;
        bool asked;
    } cases[] = {
        {6, 30, false, false},  // full clip
        {3, 30, false, true},   //
        {3, 30, true, false},   // already reloading
        {3, 5, false, false},   // less left than a clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << "/" << c.total << (c.reloading ? " reloading" : ""));
        weapon->weaponClipRemainingAmmo = c.clip;
        weapon->weaponRemainingAmmo = c.total;
        weapon->isWeaponReloading = c.reloading;
        probe->Clear();
        Frame([](InputState& s) { s.SetKey(Key::R, true); });
        Frame([](InputState& s) { s.SetKey(Key::R, false); });
        ASSERT_EQ(probe->reloads.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(probe->reloads[0].weapon, weapon);
            EXPECT_EQ(probe->reloads[0].topUpAmmoPercent, 0);
        }
    }
}

class UseCounter : public Component, public IUseable {
public:
    int uses = 0;
    void UseItem() override { ++uses; }
};

TEST_F(PlayerTest, UseKeyUsesEveryUseableWithinTwoUnits) {
    ComponentRegistry::Instance().Register<UseCounter>("UseCounter");
    ASSERT_NE(MakePlayer(), nullptr);
    auto useable = [&](Vector2 at) {
        Entity* e = Wall(at, {0.5f, 0.5f});
        return e->AddComponent<UseCounter>();
    };
    UseCounter* near = useable({1.5f, 0});
    UseCounter* far = useable({0, 3});
    Frame();
    Frame([](InputState& s) { s.SetKey(Key::E, true); });
    Frame();  // held, not pressed again
    EXPECT_EQ(near->uses, 1);
    EXPECT_EQ(far->uses, 0);
}

}  // namespace
}  // namespace mh

namespace mh::test {
namespace {

// A character's movement asset, or the text itself when it is one.
std::string MovementOf(const std::string& character) {
    if (character.starts_with("{")) return character;
    std::string text, error;
    EXPECT_TRUE(Assets::ReadText("data/player/" + character + "Movement.json", text, error)) << error;
    return text;
}

class RollTest : public PlayerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Puts the player at start, lets the cooldown run out, rolls with the push and runs the frames until
    // the roll is over (at most 200). Returns the frames it took.
    int Roll(Vector2 start, Vector2 push) {
        player->transform().SetPosition(Vector3(start));
        Frames(60, [](InputState& s) {
            s.SetStick("move", {0, 0});
            s.SetKey(Key::Space, false);
        });
        Frame([&](InputState& s) {
            s.SetStick("move", push);
            s.SetKey(Key::Space, true);
        });
        EXPECT_TRUE(control->isPlayerRolling);
        int frames = 0;
        while (control->isPlayerRolling && frames++ < 200)
            Frame([](InputState& s) { s.SetKey(Key::Space, false); });
        return frames;
    }
};

// Every push of the stick, half-hearted or full, ends the roll on its target, and the control takes
// input again at once.
TEST_P(RollTest, EndsOnItsTargetForEveryStickPush) {
    ASSERT_NE(MakePlayer({"A"}, "A", {0, 0}, MovementOf(GetParam())), nullptr);
    const Vector2 pushes[] = {{0.566f, 0}, {0.99f, 0}, {1, 0}, {0.3f, 0.3f}, {0, -0.75f}, {-0.99f, 0.1f}};
    for (Vector2 push : pushes) {
        SCOPED_TRACE("pushing " + std::to_string(push.x) + ", " + std::to_string(push.y));
        probe->Clear();
        EXPECT_LT(Roll({0, 0}, push), 30) << "a roll is over in a fraction of a second";
        ASSERT_FALSE(probe->moves.empty());
        EXPECT_EQ(player->GetPlayerPosition(), probe->moves.front().movePosition);
        probe->Clear();
        Frame([](InputState& s) { s.SetStick("move", {0, 1}); });
        EXPECT_FALSE(probe->velocities.empty()) << "input is heard again after the roll";
    }
}

// A wall met at a shallow angle does not count as in the way, so the body slides along it; the roll
// still ends (once it gets no nearer its target) and never leaves the body inside the wall.
TEST_P(RollTest, GrazingAWallEndsOutsideIt) {
    Wall({0, -1.5f}, {40, 1});  // its face at y = -1; the body's radius is 0.4
    ASSERT_NE(MakePlayer({"A"}, "A", {0, -0.55f}, MovementOf(GetParam())), nullptr);
    for (float degrees : {1.f, 3.f, 6.f, 12.f}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        float radians = degrees * 3.14159265f / 180;
        EXPECT_LT(Roll({0, -0.55f}, {std::cos(radians), -std::sin(radians)}), 60);
        EXPECT_GE(player->GetPlayerPosition().y, -1 + 0.4f - 0.02f) << "the body stays out of the wall";
    }
}

// Both characters, and a roll whose step (22 × 0.02 = 0.44) is more than twice the arrival distance.
INSTANTIATE_TEST_SUITE_P(BothCharacters, RollTest,
                         ::testing::Values("Rogue", "Knight",
                                           R"({ "minMoveSpeed": 9, "maxMoveSpeed": 9, "rollSpeed": 22,
                                                "rollDistance": 3.5, "rollCooldownTime": 0.6 })"));

// The target within reach but the body cannot stand there: no snap into the wall.
TEST_F(PlayerTest, TheEndOfRollSnapNeverEntersACollider) {
    Wall({4.5f, 0}, {1, 4});  // its face at x = 4: the body stops at 3.6, the target is 3.75
    ASSERT_NE(MakePlayer({"A"}, "A", {0, 0}, R"({ "rollSpeed": 10, "rollDistance": 3.75 })"), nullptr);
    Frame();
    Frame([](InputState& s) {
        s.SetStick("move", {1, 0});
        s.SetKey(Key::Space, true);
    });
    Frames(40, [](InputState& s) { s.SetKey(Key::Space, false); });
    EXPECT_FALSE(control->isPlayerRolling);
    EXPECT_LE(player->GetPlayerPosition().x, 3.61f);
}

}  // namespace
}  // namespace mh::test
