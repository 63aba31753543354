/*
 * Moves an entity carrying a TrailRenderer and runs one frame at a time, then reads back the
 * points the trail has kept. Between them the tests cover when a point is added, when it expires,
 * how width and colour follow age, and what empties the trail.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/runtime/Entity.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// A quarter second is exact in binary, so summed ages can be compared with == instead of a
// tolerance.
constexpr float kFrame = 0.25f;

class TrailTest : public WorldTest {
protected:
    TrailRenderer* Make() { return world.CreateEntity("Shot")->AddComponent<TrailRenderer>(); }
    // Moves the trail's entity to x, then runs a frame.
    void MoveAndFrame(TrailRenderer* t, float x) {
        t->transform().SetPosition({x, 1, 0});
        RunFrames(1, kFrame);
    }
};

TEST_F(TrailTest, APointIsAddedOnlyOnceTheEntityHasMovedFarEnough) {
    TrailRenderer* t = Make();
    t->minVertexDistance = 0.5f;
    for (int i = 1; i <= 5; ++i)
        MoveAndFrame(t, 0.25f * float(i));
    // The entity visits 0.25, 0.5, 0.75, 1 and 1.25. The steps to 0.5 and 1 are only 0.25 from the
    // last point; 0.75 and 1.25 are exactly 0.5 away, which is enough.
    ASSERT_EQ(t->positionCount(), 3u);
    EXPECT_EQ(t->points()[0].position, (Vector3{0.25f, 1, 0}));
    EXPECT_EQ(t->points()[1].position, (Vector3{0.75f, 1, 0}));
    EXPECT_EQ(t->points()[2].position, (Vector3{1.25f, 1, 0}));
}

TEST_F(TrailTest, PointsExpireAfterTheirLifetimeOldestFirst) {
    TrailRenderer* t = Make();
    t->time = 0.5f;
    for (int i = 1; i <= 6; ++i)
        MoveAndFrame(t, float(i));
    // Each point lives two frames: ages 0 and 0.25.
    ASSERT_EQ(t->positionCount(), 2u);
    // The point at x = 4 has just reached age 0.5, equal to the lifetime, and is already gone.
    EXPECT_EQ(t->points()[0].position.x, 5.f);
    EXPECT_EQ(t->points()[0].age, 0.25f);
    EXPECT_EQ(t->points()[1].position.x, 6.f);
    EXPECT_EQ(t->points()[1].age, 0.f);

    // Not emitting: nothing new, the rest fades out.
    t->emitting = false;
    MoveAndFrame(t, 7);
    EXPECT_EQ(t->positionCount(), 1u);
    MoveAndFrame(t, 8);
    EXPECT_EQ(t->positionCount(), 0u);
}

TEST_F(TrailTest, WidthAndColourRunFromStartToEndOverALifetime) {
    TrailRenderer* t = Make();
    t->time = 2;
    t->startWidth = 0.5f;
    t->endWidth = 0.1f;
    t->startColor = {1, 1, 1, 1};
    t->endColor = {1, 0, 0, 0};
    EXPECT_FLOAT_EQ(t->WidthAt(0), 0.5f);
    // Age 1 is half of the 2 second lifetime: 0.5 + (0.1 - 0.5) * 0.5 = 0.3. Age 5 is past the end
    // and stays at the end width.
    EXPECT_FLOAT_EQ(t->WidthAt(1), 0.3f);
    EXPECT_FLOAT_EQ(t->WidthAt(5), 0.1f);
    EXPECT_EQ(t->ColorAt(1), (Color{1, 0.5f, 0.5f, 0.5f}));
}

TEST_F(TrailTest, ClearingAndReactivatingStartAFreshTrail) {
    TrailRenderer* t = Make();
    for (int i = 1; i <= 3; ++i)
        MoveAndFrame(t, float(i));
    ASSERT_EQ(t->positionCount(), 3u);
    t->Clear();
    EXPECT_EQ(t->positionCount(), 0u);

    MoveAndFrame(t, 4);
    // A pooled shot switched off and fired again elsewhere draws no streak back to where it was.
    t->entity().SetActive(false);
    t->entity().SetActive(true);
    MoveAndFrame(t, 40);
    ASSERT_EQ(t->positionCount(), 1u);
    EXPECT_EQ(t->points()[0].position.x, 40.f);
}

}  // namespace
}  // namespace mh
