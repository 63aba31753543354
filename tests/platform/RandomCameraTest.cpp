/*
 * Checks seeded random draws against their range rules, and camera conversions between world,
 * viewport and screen against one layout with known numbers. The random tests seed first and then
 * draw, so their results repeat from run to run. The camera tests share a fixture whose camera
 * covers part of the screen, which makes a mix-up of screen and viewport coordinates show.
 */
#include <vector>

#include "platform/render/Camera.h"
#include "platform/runtime/Random.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    auto draw = [](uint64_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(float(Random::Range(RandomStream::Dungeon, 0, 1000)));
            out.push_back(Random::Range(RandomStream::Dungeon, -1.f, 1.f));
        }
        return out;
    };
    std::vector<float> first = draw(42);
    EXPECT_EQ(draw(42), first);
    EXPECT_NE(draw(43), first);
}

TEST(RandomTest, IntegerRangeExcludesTheMaximum) {
    RandomSource source(7);
    std::vector<int> seen(3);
    for (int i = 0; i < 3000; ++i) {
        int v = source.Range(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        // Shifts -1, 0 and 1 to the slots 0, 1 and 2. With 3000 draws a slot should get near 1000,
        // so 800 leaves ample room.
        ++seen[size_t(v + 1)];
    }
    for (int n : seen)
        EXPECT_GT(n, 800);  // all three values come up, about evenly
    // An empty or inverted range gives back its first bound.
    EXPECT_EQ(source.Range(5, 5), 5);
    EXPECT_EQ(source.Range(5, 4), 5);
    for (int i = 0; i < 100; ++i) {
        // This range is 2^32 - 1 wide, more than an int holds, so the width cannot be computed in
        // plain int arithmetic.
        int v = source.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }
}

TEST(RandomTest, FloatRangeStaysInsideBothBounds) {
    RandomSource source(9);
    // Both start outside the range, so the first draw replaces them.
    float lo = 1, hi = -1;
    for (int i = 0; i < 20000; ++i) {
        float v = source.Range(-0.5f, 0.25f);
        ASSERT_GE(v, -0.5f);
        ASSERT_LE(v, 0.25f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.49f);
    EXPECT_GT(hi, 0.24f);
    EXPECT_EQ(source.Range(3.f, 3.f), 3.f);
}

void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

class CameraTest : public test::WorldTest {
protected:
    CameraTest() {
        world.screenWidth = 1280;
        world.screenHeight = 720;
        Entity* e = world.CreateEntity("Camera");
        e->SetTag("MainCamera");
        e->transform().SetPosition({3, -2, -10});
        camera = e->AddComponent<Camera>();
        camera->orthographicSize = 4;
        camera->viewportRect = {0.5f, 0.25f, 0.5f, 0.5f};  // the right half, middle band: 640 x 360 pixels
    }
    Camera* camera;
};

TEST_F(CameraTest, KnownPointsLandWhereTheRectangleSays) {
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(camera->pixelRect(), (Rect{640, 180, 640, 360}));
    EXPECT_NEAR(camera->aspect(), 16.f / 9, 1e-5);
    ExpectNear(camera->ViewportToWorldPoint({0.5f, 0.5f, 10}), {3, -2, 0});
    // The top right corner: half the height is 4 units and half the width 4 * 16/9, about 7.11.
    // From z -10, a depth of 10 lands on z 0.
    ExpectNear(camera->ViewportToWorldPoint({1, 1, 10}), {3 + 4 * 16.f / 9, 2, 0});
    ExpectNear(camera->ScreenToViewportPoint({640, 180, 0}), {0, 0, 0});
    ExpectNear(camera->WorldToScreenPoint({3, -2, 0}), {960, 360, 10});
    ExpectNear(camera->ScreenToWorldPoint({960, 360, 10}), {3, -2, 0});
}

TEST_F(CameraTest, ConversionsRoundTrip) {
    for (Vector3 w : {Vector3{3, -2, 0}, Vector3{-11.5f, 7.25f, 0}, Vector3{0, 0, 4}}) {
        ExpectNear(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(w)), w);
        ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(w)), w);
    }
    // The first point lies outside the camera's rectangle: (0 - 640) / 640 = -1 and (0 - 180) /
    // 360 = -0.5, so nothing may be clamped on the way.
    for (Vector3 s : {Vector3{0, 0, 10}, Vector3{1279, 719, 10}, Vector3{700.5f, 200.25f, 10}}) {
        ExpectNear(camera->ViewportToScreenPoint(camera->ScreenToViewportPoint(s)), s);
        ExpectNear(camera->WorldToScreenPoint(camera->ScreenToWorldPoint(s)), s);
    }
}

TEST_F(CameraTest, OnlyAnEnabledCameraTaggedMainIsTheMainOne) {
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled again so that the tag alone explains the second null.
    camera->SetEnabled(true);
    camera->entity().SetTag("Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace mh
