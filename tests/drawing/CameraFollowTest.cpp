/*
 * Checks how a camera is placed: by a weighted group of targets, by a rig that eases towards a
 * target, and by fitting a rectangle into view. A group turns its members into one position, the
 * rig adds its offset and moves there as frames run, and its own z is kept throughout. FrameBounds
 * works without frames and sets the position and size of a camera at once.
 */
#include "platform/render/CameraFollow.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/CameraTargetGroup.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

class CameraFollowTest : public WorldTest {
protected:
    Entity* At(const char* name, Vector3 p) {
        Entity* e = world.CreateEntity(name);
        e->transform().SetPosition(p);
        return e;
    }
};

TEST_F(CameraFollowTest, AGroupSitsAtTheWeightedAverageOfTheMembersThatCount) {
    Entity* groupEntity = At("Group", {-5, -5, 0});
    auto* group = groupEntity->AddComponent<CameraTargetGroup>();
    EXPECT_FALSE(group->HasMembers());
    EXPECT_EQ(group->Position(), (Vector3{-5, -5, 0})) << "an empty group stays where it is";

    Entity* a = At("A", {0, 0, 0});
    Entity* b = At("B", {10, 0, 0});
    Entity* c = At("C", {0, 100, 0});
    group->AddMember(a, 1, 2.5f);
    group->AddMember(b, 3, 1);
    group->AddMember(c, 0, 1);  // weight 0 does not count
    // B has 3 of the total weight of 4, so x = (0 * 1 + 10 * 3) / 4 = 7.5. C would pull y upwards
    // if its weight were not 0.
    EXPECT_EQ(group->Position(), (Vector3{7.5f, 0, 0}));
    EXPECT_FLOAT_EQ(group->BoundingRadius(), 10.f) << "7.5 to A plus A's radius 2.5";

    group->AddMember(b, 1, 1);  // a member again: its weight changes, it is not added twice
    EXPECT_EQ(group->targets.size(), 3u);
    EXPECT_EQ(group->Position(), (Vector3{5, 0, 0}));

    // An inactive member stops counting but keeps its place, so switching B on again needs no new
    // AddMember.
    b->SetActive(false);
    EXPECT_EQ(group->Position(), (Vector3{0, 0, 0}));
    b->SetActive(true);
    Destroy(a);
    // Flush carries out the pending destruction, so the group is asked only once A is really gone.
    world.Flush();
    EXPECT_EQ(group->Position(), (Vector3{10, 0, 0})) << "a destroyed member drops out";
    group->RemoveMember(b);
    // C was never removed, but with weight 0 it doesn't make the group count as having members.
    EXPECT_FALSE(group->HasMembers());
}

TEST_F(CameraFollowTest, TheRigConvergesOnItsTargetWithinTheDampingTimeAtAnyFrameRate) {
    for (float dt : {0.1f, 1.f / 60, 0.01f}) {
        Entity* target = At("Target", {0, 0, 0});
        Entity* cam = At("Camera", {50, 50, -10});
        auto* rig = cam->AddComponent<CameraFollow>();
        rig->damping = 1;
        rig->Follow(target);
        RunFrames(1, dt);
        EXPECT_EQ(cam->transform().position(), (Vector3{0, 0, -10})) << "the first frame jumps, keeping z";

        target->transform().SetPosition({10, 0, 0});
        // Gives 5, 30 and 50 frames for the three steps. Rounding matters, because a quotient just
        // short of a whole number would lose a frame if truncated.
        int half = int(std::lround(0.5f / dt));
        RunFrames(half, dt);
        // The remaining distance shrinks to 1% over the damping time, whatever the step: after
        // half of it 0.01^0.5 = 0.1 of the 10 units is left, so x is 9, and after all of it 0.1
        // units, so x is 9.9.
        EXPECT_NEAR(cam->transform().position().x, 9.f, 0.02f)
            << "90% of the way after half the time, dt " << dt;
        RunFrames(half, dt);
        EXPECT_NEAR(cam->transform().position().x, 9.9f, 0.01f) << "99% after the damping time, dt " << dt;
        EXPECT_EQ(cam->transform().position().z, -10.f);
        Destroy(target);
        Destroy(cam);
        world.Flush();
    }
}

TEST_F(CameraFollowTest, TheRigFollowsAGroupAndSwitchesTargetsSmoothly) {
    Entity* a = At("A", {0, 0, 0});
    Entity* b = At("B", {4, 0, 0});
    Entity* groupEntity = At("Group", {0, 0, 0});
    auto* group = groupEntity->AddComponent<CameraTargetGroup>();
    group->AddMember(a, 1, 2.5f);
    group->AddMember(b, 1, 1);
    Entity* cam = At("Camera", {0, 0, -10});
    auto* rig = cam->AddComponent<CameraFollow>();
    rig->damping = 0;
    rig->offset = {0, 1};
    rig->Follow(groupEntity);
    RunFrames(1);
    // The midpoint of A and B is (2, 0), and the offset raises it by 1.
    EXPECT_EQ(cam->transform().position(), (Vector3{2, 1, -10}));
    b->transform().SetPosition({8, 0, 0});
    RunFrames(1);
    EXPECT_EQ(cam->transform().position(), (Vector3{4, 1, -10})) << "no damping: exactly on the group";

    // A new target at run time is eased to, not jumped to.
    rig->damping = 1;
    // A jump would land on x = 104, so staying below 100 shows that the rig is still on its way.
    rig->Follow(At("Elsewhere", {104, 1, 0}));
    RunFrames(1);
    float x = cam->transform().position().x;
    EXPECT_GT(x, 4.f);
    EXPECT_LT(x, 100.f);

    rig->Follow(nullptr);
    RunFrames(5);
    EXPECT_EQ(cam->transform().position().x, x) << "without a target the rig stays put";
}

TEST_F(CameraFollowTest, AGroupAndItsRigAreAuthoredInATemplate) {
    WriteAsset("templates/Rig.json", R"({
      "name": "Rig",
      "components": [ { "type": "CameraFollow", "fields": { "follow": "Group", "damping": 0 } } ],
      "children": [
        { "name": "Group", "components": [ { "type": "CameraTargetGroup", "fields": {
            "targets": [ { "target": "Hero", "weight": 1, "radius": 2.5 }, { "target": "Cursor", "weight": 3 } ] } } ] },
        { "name": "Hero", "position": [4, 0] },
        { "name": "Cursor", "position": [8, 4] } ] })");
    const Prefab* prefab = Assets::Load<Prefab>("templates/Rig.json");
    ASSERT_NE(prefab, nullptr);
    Entity* rig = world.Instantiate(*prefab);
    auto* group = rig->FindChild("Group")->GetComponent<CameraTargetGroup>();
    // Must hold before the entries are indexed. Targets are given by name in the template and
    // resolve to the instantiated children.
    ASSERT_EQ(group->targets.size(), 2u);
    EXPECT_EQ(group->targets[0].target.Get(), rig->FindChild("Hero"));
    EXPECT_EQ(group->targets[0].radius, 2.5f);
    // With weights 1 and 3 the group lies at x = (4 + 3 * 8) / 4 = 7 and y = (0 + 3 * 4) / 4 = 3,
    // which the rig must report as its target.
    EXPECT_EQ(group->targets[1].weight, 3.f);
    // Moving the rig carries its children along, so check the framing after one step only.
    EXPECT_EQ(rig->GetComponent<CameraFollow>()->TargetPosition(), (Vector3{7, 3, 0}));
}

TEST_F(CameraFollowTest, FrameBoundsFitsTheWholeRectangle) {
    world.screenWidth = 1600;
    world.screenHeight = 900;  // 16:9
    // The size is half the visible height, so a rectangle needs the larger of its half height and
    // its half width divided by 16/9. For the tall one that is 10 against 2 / (16/9) = 1.125.
    // Padding is added on every side, so a half width of 16 becomes 18.
    struct Case {
        Rect bounds;
        float padding;
        Vector3 centre;
        float size;
    } cases[] = {
        {{0, 0, 32, 10}, 0, {16, 5, -10}, 9},        // wide: the width decides (16 / (16/9))
        {{-10, -4, 4, 20}, 0, {-8, 6, -10}, 10},     // tall: the height decides
        {{0, 0, 32, 10}, 2, {16, 5, -10}, 10.125f},  // 18 / (16/9)
    };
    for (const Case& c : cases) {
        Entity* e = At("Overview", {100, 100, -10});
        auto* camera = e->AddComponent<Camera>();
        FrameBounds(*camera, c.bounds, c.padding);
        EXPECT_EQ(e->transform().position(), c.centre);
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.size);
        // Every corner of the rectangle is on screen.
        Vector3 lo = camera->WorldToViewportPoint({c.bounds.x, c.bounds.y, 0});
        Vector3 hi = camera->WorldToViewportPoint({c.bounds.xMax(), c.bounds.yMax(), 0});
        // The side that decides the size lies exactly on the edge of the view, at 0 or 1, so
        // rounding needs a little slack.
        EXPECT_GE(lo.x, -1e-5f);
        EXPECT_GE(lo.y, -1e-5f);
        EXPECT_LE(hi.x, 1 + 1e-5f);
        EXPECT_LE(hi.y, 1 + 1e-5f);
    }
}

}  // namespace
}  // namespace mh
