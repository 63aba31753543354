/*
 * Tests the helpers of HelperUtilities in three groups: sums on angles, vectors and volume, camera
 * lookups, and authoring checks that report through the log. Most tests walk a table of inputs and
 * expected results. The camera tests share a fixture with a fixed screen and view size, so that
 * the expected coordinates can be worked out by hand. The authoring checks are judged by both
 * their return value and the Info lines they write, and a small component repeats one of them in
 * the middle of a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/HelperUtilities.h"
#include "core/IdleEvent.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using H = HelperUtilities;

// Each boundary is tried from both sides. From 67 degrees on, a boundary belongs to the direction
// below it: 67 is still UpRight and 67.01 is Up, −135 is still Left and −134.99 is Down. At the
// lower end of UpRight it is the other way round, as 22 is already UpRight and 21.99 is Right.
// Right is also the result for whatever the other ranges leave over: −180 and angles beyond 180
// either way land there, although 180 itself is Left.
TEST(HelperUtilitiesTest, AimDirectionClassesAndTheirBoundaries) {
    struct Case {
        float angle;
        AimDirection expected;
    };
    const Case cases[] = {
        {22.f, AimDirection::UpRight},   {45.f, AimDirection::UpRight},  {67.f, AimDirection::UpRight},
        {67.01f, AimDirection::Up},      {90.f, AimDirection::Up},       {112.f, AimDirection::Up},
        {112.01f, AimDirection::UpLeft}, {158.f, AimDirection::UpLeft},  {158.01f, AimDirection::Left},
        {180.f, AimDirection::Left},     {-179.99f, AimDirection::Left}, {-135.f, AimDirection::Left},
        {-134.99f, AimDirection::Down},  {-90.f, AimDirection::Down},    {-45.f, AimDirection::Down},
        {-44.99f, AimDirection::Right},  {0.f, AimDirection::Right},     {21.99f, AimDirection::Right},
        {-180.f, AimDirection::Right},   {180.01f, AimDirection::Right}, {-180.01f, AimDirection::Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(H::GetAimDirection(c.angle), c.expected) << "angle " << c.angle;
}

TEST(HelperUtilitiesTest, AnglesAndDirectionVectorsConvertBothWays) {
    struct Case {
        Vector3 vector;
        float angle;
    };
    // About 0.7071, which gives (r, −r) a length of 1, since 0.5 + 0.5 = 1. The diagonal vectors
    // can then be compared with the unit vectors that the way back produces.
    const float r = std::sqrt(0.5f);
    // Angles are signed degrees measured from the positive x axis: straight down is −90 and not
    // 270, and straight left is +180.
    const Case cases[] = {
        {{1, 0, 0}, 0.f},    {{0, 1, 0}, 90.f},   {{-1, 0, 0}, 180.f},
        {{0, -1, 0}, -90.f}, {{r, -r, 0}, -45.f}, {{-r, r, 0}, 135.f},
    };
    for (const Case& c : cases) {
        // Length does not matter to the angle.
        EXPECT_NEAR(H::GetAngleFromVector(c.vector * 3.f), c.angle, 1e-4f) << c.angle;
        // The way back starts from the angle alone, so the result is the unscaled vector of the
        // table and not the one three times as long.
        Vector3 v = H::GetDirectionVectorFromAngle(c.angle);
        EXPECT_NEAR(v.x, c.vector.x, 1e-6f) << c.angle;
        EXPECT_NEAR(v.y, c.vector.y, 1e-6f) << c.angle;
        EXPECT_EQ(v.z, 0.f);
    }
}

// The expected values follow 20 · log10(level / 20), with 20 as full volume. Level 10 gives 20 ·
// log10(0.5) = −6.0206 and level 2 gives 20 · log10(0.1) = −20. Level 0 has no finite logarithm
// and must come out as minus infinity, not as NaN or some chosen floor.
TEST(HelperUtilitiesTest, VolumeLevelsInDecibels) {
    EXPECT_EQ(H::LinearToDecibels(20), 0.f);
    EXPECT_NEAR(H::LinearToDecibels(10), -6.0206f, 1e-4f);
    EXPECT_NEAR(H::LinearToDecibels(2), -20.f, 1e-4f);
    EXPECT_EQ(H::LinearToDecibels(0), -std::numeric_limits<float>::infinity());
}

// Fixes the screen so that 50 pixels make one unit on both axes: 200 / 4 across and 100 / 2 up.
// The expected positions in the tests depend on these numbers and on the orthographicSize set in
// MakeCamera.
class CameraHelperTest : public test::WorldTest {
protected:
    CameraHelperTest() {
        // 200 × 100 pixels and half a view height of 1: the view is 4 × 2 units.
        world.screenWidth = 200;
        world.screenHeight = 100;
    }
    // The default tag is the one the pointer lookup accepts. Another tag yields a camera that the
    // lookup has to pass over.
    Camera* MakeCamera(Vector3 position, const char* tag = "MainCamera") {
        Entity* e = world.CreateEntity("Main Camera");
        e->SetTag(tag);
        e->transform().SetPosition(position);
        auto* camera = e->AddComponent<Camera>();
        camera->orthographicSize = 1;
        return camera;
    }
    // Sets the pointer, in screen pixels, and converts it at once. No frame runs in between, so
    // the conversion has to read the input and the camera at the moment of the call.
    Vector3 PointerAt(Vector2 screen) {
        world.input().SetPointerPosition(screen);
        return H::GetMouseWorldPosition();
    }
};

TEST_F(CameraHelperTest, PointerMapsToTheWorldAndClampsToTheScreenEdge) {
    MakeCamera({10, 5, -10});
    struct Case {
        Vector2 screen;
        Vector2 world;
    };
    // The screen centre (100, 50) maps to the camera's (10, 5). The point (150, 75) lies 50 pixels
    // right and 25 up, so it adds 1 and 0.5 units. Points off the screen are first pulled to its
    // edge, each axis by itself: (−40, 50) counts as (0, 50) and gives x = 10 − 2 = 8, with y
    // untouched.
    const Case cases[] = {
        {{100, 50}, {10, 5}},  {{150, 75}, {11, 5.5f}}, {{200, 100}, {12, 6}}, {{-40, 50}, {8, 5}},
        {{260, 130}, {12, 6}}, {{100, -500}, {10, 4}},  {{-1, 1000}, {8, 6}},  {{250, 25}, {12, 4.5f}},
    };
    for (const Case& c : cases) {
        Vector3 p = PointerAt(c.screen);
        EXPECT_NEAR(p.x, c.world.x, 1e-5f) << c.screen.x << ", " << c.screen.y;
        EXPECT_NEAR(p.y, c.world.y, 1e-5f) << c.screen.x << ", " << c.screen.y;
        // The camera stands at z −10, yet the result has to lie exactly in the plane z = 0.
        EXPECT_EQ(p.z, 0.f);
    }
}

TEST_F(CameraHelperTest, PointerFindsANewMainCameraOnceTheKeptOneIsDestroyed) {
    // Without a main camera the helper returns the zero vector instead of failing. The pointer is
    // off centre on purpose: a camera at the origin would give (1, 0.5), so zero shows that no
    // camera was used.
    EXPECT_EQ(PointerAt({150, 75}), Vector3(0, 0, 0));  // no camera yet
    MakeCamera({0, 0, 0}, "Untagged");
    EXPECT_EQ(PointerAt({150, 75}), Vector3(0, 0, 0));  // not the main camera

    Camera* first = MakeCamera({0, 0, 0});
    EXPECT_NEAR(PointerAt({150, 75}).x, 1.f, 1e-5f);
    world.Destroy(&first->entity());
    // Makes sure the first camera is really gone before the next lookup, so a helper that went on
    // using the one it kept would be caught.
    world.Flush();

    MakeCamera({100, 0, 0});
    // 100 + 1: the new camera's position plus one unit for the 50 pixels. The old camera would
    // have given 1.
    EXPECT_NEAR(PointerAt({150, 75}).x, 101.f, 1e-5f);
}

TEST_F(CameraHelperTest, CameraBoundsTruncateTowardZero) {
    struct Case {
        Vector3 cameraPosition;
        Vector2Int lower, upper;
    };
    const Case cases[] = {
        // Corners (−3.7, 2.2) and (0.3, 4.2).
        {{-1.7f, 3.2f, 0}, {-3, 2}, {0, 4}},
        // Corners (−4.3, −1.3) and (−0.3, 0.7): flooring would give (−5, −2) and (−1, 0).
        {{-2.3f, -0.3f, 0}, {-4, -1}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Cameras of earlier cases stay in the world with the same tag. They do not matter here,
        // because the camera to measure is passed in.
        Camera* camera = MakeCamera(c.cameraPosition);
        // No case expects 99, so a bound that the helper fails to write shows up.
        Vector2Int lower{99, 99}, upper{99, 99};
        H::CameraWorldPositionBounds(lower, upper, *camera);
        EXPECT_EQ(lower, c.lower) << c.cameraPosition.x;
        EXPECT_EQ(upper, c.upper) << c.cameraPosition.x;
    }
}

// --- Authoring checks ----------------------------------------------------------------------------------

class ValidationTest : public test::WorldTest {};

TEST_F(ValidationTest, ChecksReturnTheirFindingAndLogOneLinePerFault) {
    Entity* e = world.CreateEntity("Goblin");
    IdleEvent* live = e->AddComponent<IdleEvent>();
    IdleEvent* doomed = e->AddComponent<IdleEvent>();
    // The weak references here and in parts are taken while doomed still exists. After the Destroy
    // below, the raw pointer doomed must not be used.
    const Weak<IdleEvent> doomedWeak = doomed;
    const std::vector<Weak<IdleEvent>> parts{doomed, live};
    world.Destroy(doomed);  // outside a frame it goes at once; only the weak references may look now
    int a = 1, b = 2;
    // Typed null pointers, so that the calls below pick the forms for an asset, a list and a
    // string. The bare nullptr has a type of its own and gets its own case.
    const int* noAsset = nullptr;
    const std::vector<int*>* noList = nullptr;
    const char* noString = nullptr;

    // Wrapping each call in a function lets checks with different argument types share one table,
    // and delays the call until the loop has cleared the log for it.
    struct Case {
        const char* what;
        std::function<bool()> check;
        std::vector<std::string> lines;  // the check returns true exactly when it logs
    };
    const std::string o = " in object Goblin";
    // An empty string is a fault but an absent string is not, whereas an absent asset or list is
    // one. A range is checked for order first and then at each end, and each finding gets its own
    // line: −1 to −2 without zero gives three lines, while 5 to 3 gives just the one about order.
    // Equal ends are in order, so 0 to 0 passes where zero is allowed.
    const std::vector<Case> cases = {
        {"empty string",
         [] { return H::ValidateCheckEmptyString("Goblin", "enemyName", ""); },
         {"enemyName is empty and must contain a value" + o}},
        {"string with text",
         [] { return H::ValidateCheckEmptyString("Goblin", "enemyName", std::string("Orc")); },
         {}},
        {"absent string", [&] { return H::ValidateCheckEmptyString("Goblin", "enemyName", noString); }, {}},

        {"null asset",
         [&] { return H::ValidateCheckNullValue("Goblin", "ammoDetails", noAsset); },
         {"ammoDetails is null and must contain a value" + o}},
        {"null literal",
         [] { return H::ValidateCheckNullValue("Goblin", "ammoDetails", nullptr); },
         {"ammoDetails is null and must contain a value" + o}},
        {"present asset", [&] { return H::ValidateCheckNullValue("Goblin", "ammoDetails", &a); }, {}},
        {"live component", [&] { return H::ValidateCheckNullValue("Goblin", "idle", live); }, {}},
        {"weak reference to a destroyed component",
         [&] { return H::ValidateCheckNullValue("Goblin", "idle", doomedWeak); },
         {"idle is null and must contain a value" + o}},

        {"absent list",
         [&] { return H::ValidateCheckEnumerableValues("Goblin", "weaponList", noList); },
         {"weaponList is null" + o}},
        {"only absent elements",
         [] {
             // Two null elements give one line each. As no present element remains, the list also
             // counts as having no values, which makes three lines.
             return H::ValidateCheckEnumerableValues("Goblin", "weaponList",
                                                     std::vector<int*>{nullptr, nullptr});
         },
         {"weaponList has null values" + o, "weaponList has null values" + o,
          "weaponList has no values" + o}},
        {"one absent element among present ones",
         [&] {
             // The two present elements are enough for the list to have values, so just the single
             // null is reported.
             return H::ValidateCheckEnumerableValues("Goblin", "weaponList",
                                                     std::vector<int*>{&a, nullptr, &b});
         },
         {"weaponList has null values" + o}},
        {"empty list",
         [] { return H::ValidateCheckEnumerableValues("Goblin", "weaponList", std::vector<int*>{}); },
         {"weaponList has no values" + o}},
        {"present elements",
         [&] { return H::ValidateCheckEnumerableValues("Goblin", "weaponList", std::vector<int*>{&a}); },
         {}},
        {"weak elements, one destroyed",
         [&] { return H::ValidateCheckEnumerableValues("Goblin", "parts", parts); },
         {"parts has null values" + o}},
        {"plain values are never absent",
         [] {
             // A zero in a list of plain numbers is a value like any other; only elements that can
             // be null are able to count as absent.
             return H::ValidateCheckEnumerableValues("Goblin", "counts", std::vector<int>{0, 0});
         },
         {}},

        {"int zero, zero allowed",
         [] { return H::ValidateCheckPositiveValue("Goblin", "health", 0, true); },
         {}},
        {"int negative, zero allowed",
         [] { return H::ValidateCheckPositiveValue("Goblin", "health", -1, true); },
         {"health must contain a positive value or zero" + o}},
        {"int zero, zero not allowed",
         [] { return H::ValidateCheckPositiveValue("Goblin", "health", 0, false); },
         {"health must contain a positive value" + o}},
        {"float positive", [] { return H::ValidateCheckPositiveValue("Goblin", "speed", 0.5f, false); }, {}},
        {"float just below zero",
         [] { return H::ValidateCheckPositiveValue("Goblin", "speed", -0.01f, true); },
         {"speed must contain a positive value or zero" + o}},

        {"range inverted",
         [] { return H::ValidateCheckPositiveRange("Goblin", "minSpeed", 5, "maxSpeed", 3, false); },
         {"minSpeed must be less than or equal to maxSpeed" + o}},
        {"range inverted and negative",
         [] { return H::ValidateCheckPositiveRange("Goblin", "minSpeed", -1, "maxSpeed", -2, false); },
         {"minSpeed must be less than or equal to maxSpeed" + o, "minSpeed must contain a positive value" + o,
          "maxSpeed must contain a positive value" + o}},
        {"range of zeros, zero allowed",
         [] { return H::ValidateCheckPositiveRange("Goblin", "minSpeed", 0.f, "maxSpeed", 0.f, true); },
         {}},
        {"range from zero, zero not allowed",
         [] { return H::ValidateCheckPositiveRange("Goblin", "minSpeed", 0.f, "maxSpeed", 2.5f, false); },
         {"minSpeed must contain a positive value" + o}},
        {"range from below zero, zero allowed",
         [] { return H::ValidateCheckPositiveRange("Goblin", "minDelay", -1, "maxDelay", 3, true); },
         {"minDelay must contain a positive value or zero" + o}},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Runs the check, so it has to come after the log is cleared and before the log is read.
        EXPECT_EQ(c.check(), !c.lines.empty()) << c.what;
        // Compares the whole list, so the order of the lines counts and an extra line fails the
        // case.
        EXPECT_EQ(log.Texts(LogLevel::Info), c.lines) << c.what;
        // Findings are logged as Info; an authoring fault is not an error of the running game.
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.what;
    }
}

// Inside a frame a destroyed component lives on until the frame ends; it already counts as absent.
class DestroysItsTargetAndChecks : public Component {
public:
    // Checks the target, asks for its destruction and checks again within one Update, so the
    // second check meets an object that still exists but is marked to go. Setting target to null
    // afterwards makes later updates return at once and leaves no pointer to an object that ends
    // with the frame.
    void Update() override {
        if (!target) return;
        foundBefore = H::ValidateCheckNullValue(name(), "target", target);
        world().Destroy(target);
        foundAfter = H::ValidateCheckNullValue(name(), "target", target);
        target = nullptr;
    }
    // Set by the test before the first frame; the component does not own it.
    Component* target = nullptr;
    // Each starts at the opposite of what the test expects, so the test also fails if Update never
    // gets past its first line.
    bool foundBefore = true, foundAfter = false;
};

TEST_F(ValidationTest, AComponentAskedToBeDestroyedCountsAsNull) {
    Entity* e = world.CreateEntity("Goblin");
    auto* checker = e->AddComponent<DestroysItsTargetAndChecks>();
    checker->target = e->AddComponent<IdleEvent>();
    RunFrames(1);
    EXPECT_FALSE(checker->foundBefore);
    EXPECT_TRUE(checker->foundAfter);
    // One line in all: the check before the destruction logged nothing. The object named is the
    // entity, since a component's name() is that of its entity.
    EXPECT_EQ(log.Texts(LogLevel::Info),
              std::vector<std::string>{"target is null and must contain a value in object Goblin"});
}

}  // namespace
}  // namespace mh
