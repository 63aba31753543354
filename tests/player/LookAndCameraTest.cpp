/*
 * Checks the parts that carry pointer and stick input to the player, the camera and the screen.
 * Each test writes a small template as JSON, instantiates it and runs frames with simulated
 * touches, stick values or pointer positions. The look stick is followed from a touch to the input
 * named "look", and from there to the player's aim and fire. The other tests cover the camera's
 * target group, a mover steered by an on-screen stick without any player, and the crosshair that
 * replaces the pointer.
 */
#include <gtest/gtest.h>

#include "PlayerFixtures.h"
#include "platform/input/Input.h"
#include "platform/render/Animator.h"
#include "platform/render/CameraTargetGroup.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/RectTransform.h"
#include "player/CameraTarget.h"
#include "player/FixedLook.h"
#include "player/Player.h"
#include "player/ScreenCursor.h"
#include "player/StickMover.h"

namespace mh {
namespace {

using test::PlayerTest;

// A look stick 100 canvas units wide at the centre of a 1280 × 720 screen (2 pixels per unit): its
// centre is (640, 360) and half its width 100 pixels.
constexpr const char* kLookCanvas = R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ],
  "children": [ { "name": "Look", "components": [
      { "type": "RectTransform", "fields": { "sizeDelta": [100, 100] } },
      { "type": "FixedLook" } ],
    "children": [ { "name": "Handle", "components": [
      { "type": "RectTransform", "fields": { "sizeDelta": [40, 40] } } ] } ] } ] })";

class FixedLookTest : public PlayerTest {
protected:
    void SetUp() override {
        // The asset has to be written before Load asks for it by the same path.
        WriteAsset("templates/lookCanvas.json", kLookCanvas);
        const Prefab* canvas = Assets::Load<Prefab>("templates/lookCanvas.json");
        ASSERT_NE(canvas, nullptr);
        world.Instantiate(*canvas);
        Frame();
    }
    // Reads the input under its name, as a consumer would, and not the FixedLook component, so the
    // tests cover the hand-over as well.
    Vector2 Look() { return world.input().Stick("look"); }
};

TEST_F(FixedLookTest, APressActsAtOnceAndDragsScaleByHalfTheWidthUpToLengthOne) {
    // The press is 50 pixels right of and above the centre, and 50 / 100 gives 0.5 on both axes
    // without any drag.
    Frame([](InputState& s) { s.TouchDown(1, {690, 410}); });
    EXPECT_FLOAT_EQ(Look().x, 0.5f);
    EXPECT_FLOAT_EQ(Look().y, 0.5f);
    // The same finger stays down through all the cases, so each one is a drag from the last. (840,
    // 360) is 200 pixels out, which would be 2 and is cut to 1. (1000, 720) gives (3.6, 3.6),
    // which is shortened to length one with its direction kept, hence 0.7071 on both axes.
    struct Case {
        Vector2 at, input;
    } cases[] = {{{840, 360}, {1, 0}},
                 {{690, 360}, {0.5f, 0}},
                 {{640, 160}, {0, -1}},
                 {{1000, 720}, {0.70710677f, 0.70710677f}}};
    for (const Case& c : cases) {
        Frame([&](InputState& s) { s.TouchMove(1, c.at); });
        EXPECT_NEAR(Look().x, c.input.x, 1e-5) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(Look().y, c.input.y, 1e-5) << c.at.x << ", " << c.at.y;
    }
    Frame([](InputState& s) { s.TouchUp(1, {1000, 720}); });
    EXPECT_EQ(Look(), Vector2(0, 0));
}

TEST_F(FixedLookTest, TheLookStickDrivesThePlayersAimAndFire) {
    ASSERT_NE(MakePlayer(), nullptr);
    // 90 pixels above the centre is a push of (0, 0.9), past the aim threshold and at an angle of
    // 90 degrees.
    Frame([](InputState& s) { s.TouchDown(1, {640, 450}); });  // straight up
    Frame();
    ASSERT_FALSE(probe->fires.empty());
    EXPECT_FLOAT_EQ(probe->aims.back().aimAngle, 90);
}

TEST_F(PlayerTest, TheCameraGroupHoldsThePlayerAndACursorTargetKeptOnThePlayer) {
    ASSERT_NE(MakePlayer({"A"}, "A", {3, 2}), nullptr);
    // The cursor child starts away from the player, at (-5, -5), so finding it at (3, 2) later
    // shows that it was moved. The cursorTarget field refers to it by its name.
    WriteAsset("templates/rig.json", R"({ "name": "Rig",
        "components": [ { "type": "CameraTargetGroup" },
                        { "type": "CameraTarget", "fields": { "cursorTarget": "Cursor" } } ],
        "children": [ { "name": "Cursor", "position": [-5, -5] } ] })");
    Entity* rig = world.Instantiate(*Assets::Load<Prefab>("templates/rig.json"));
    Frame();
    auto* group = rig->GetComponent<CameraTargetGroup>();
    // The size has to be asserted before the entries are indexed. Their order matters too: the
    // player comes first, the cursor second.
    ASSERT_EQ(group->targets.size(), 2u);
    EXPECT_EQ(group->targets[0].target.Get(), &player->entity());
    EXPECT_EQ(group->targets[0].weight, 1);
    EXPECT_EQ(group->targets[0].radius, 2.5f);
    EXPECT_EQ(group->targets[1].target.Get(), rig->FindChild("Cursor"));
    EXPECT_EQ(group->targets[1].radius, 1);
    EXPECT_EQ(rig->FindChild("Cursor")->transform().position(), player->GetPlayerPosition());
    // Both targets stand on the same point, so the group's position is that point whatever their
    // weights are.
    EXPECT_EQ(group->Position(), player->GetPlayerPosition());
}

TEST_F(PlayerTest, TheStandaloneMoverTurnsWithTheSticksSideAndWalksWithItsForwardPart) {
    WriteAsset("animation/walker.json", R"({ "parameters": [ { "name": "Speed", "type": "int" } ],
        "defaultState": "Idle", "states": [ { "name": "Idle" } ] })");
    WriteAsset("templates/walker.json", R"({ "name": "Walker", "components": [
        { "type": "Animator", "fields": { "controller": "animation/walker.json" } },
        { "type": "StickMover", "fields": { "moveSpeed": 5, "moveRotation": 90 } } ] })");
    // The stick is an entity of its own, and the walker's template does not mention it. The test
    // writes inputVector directly, so no canvas or touch is needed.
    auto* stick = world.CreateEntity("Stick")->AddComponent<OnScreenStick>();
    Entity* walker = world.Instantiate(*Assets::Load<Prefab>("templates/walker.json"));
    auto* animator = walker->GetComponent<Animator>();
    Frame();
    EXPECT_EQ(animator->GetInteger("Speed"), 0);

    stick->inputVector = {1, 0};  // turning on the spot, clockwise
    Frames(10);
    // 90 degrees per second over 10 frames of 0.02 seconds is 18 degrees, negative because
    // clockwise turns lower the angle.
    EXPECT_NEAR(walker->transform().rotation(), -18, 1e-3);
    EXPECT_NEAR(walker->transform().position().Magnitude(), 0, 1e-6);
    EXPECT_EQ(animator->GetInteger("Speed"), 0);

    walker->transform().SetRotation(-90);  // facing +x
    // With no sideways part the heading stays as set. The stick points along y but the walker has
    // to move along x, which shows that forward follows its rotation and not the world's axes.
    stick->inputVector = {0, 0.5f};
    Frames(20);
    Vector3 p = walker->transform().position();
    // Half a push at speed 5 for 20 frames comes to 0.5 * 5 * 0.4 = 1 unit. The bound asks for
    // more than half of that, so the exact distance is left open.
    EXPECT_GT(p.x, 0.5f * 5 * 20 * kFrame * 0.5f);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_EQ(animator->GetInteger("Speed"), 1);
}

TEST_F(PlayerTest, TheScreenCursorHidesThePointerAndFollowsIt) {
    WriteAsset("templates/cursor.json", R"({ "name": "CursorCanvas", "components": [ { "type": "Canvas" } ],
        "children": [ { "name": "Crosshair", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [8, 8] } },
            { "type": "ScreenCursor" } ] } ] })");
    Entity* canvas = world.Instantiate(*Assets::Load<Prefab>("templates/cursor.json"));
    // Checked before any frame has run, so creating the cursor has to be enough to hide the
    // pointer.
    EXPECT_FALSE(Input::cursorVisible());
    Frame([](InputState& s) { s.SetPointerPosition({300, 200}); });
    // Compared in screen pixels. At 2 pixels per canvas unit, (300, 200) lies (150, 100) units
    // from the corner anchor, so mixing up the two units would fail here.
    Vector2 centre = canvas->FindChild("Crosshair")->GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_FLOAT_EQ(centre.x, 300);
    EXPECT_FLOAT_EQ(centre.y, 200);
}

}  // namespace
}  // namespace mh
