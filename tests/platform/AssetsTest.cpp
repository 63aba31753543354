/*
 * Checks how a path becomes an asset: files are written to a scratch root, loaded through Assets
 * and compared by address. A path stands for one object of one kind, even when assets refer to
 * each other in a circle. Refused paths give null and one error line, so the tests look at the log
 * as well as the result.
 */
#include <string>
#include <vector>

#include "Fixtures.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using namespace test;

class AssetsTest : public WorldTest {
protected:
    // gtest builds a new fixture for each test, so the types are registered before each test body
    // runs.
    AssetsTest() { RegisterFixtureTypes(); }
};

TEST_F(AssetsTest, OnePathIsOneObject) {
    WriteAsset("data/Slow.json", R"({ "speed": 0.5, "next": null, "others": [] })");
    const SettingsSO* a = Assets::Load<SettingsSO>("data/Slow.json");
    ASSERT_NE(a, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(Assets::Load<SettingsSO>("data/Slow.json"), a);
    EXPECT_EQ(a->speed, 0.5f);
    EXPECT_EQ(a->next, nullptr);
    // The JSON gives no name; it comes from the file name without folder and extension.
    EXPECT_EQ(a->name, "Slow");
    EXPECT_EQ(a->path, "data/Slow.json");
    EXPECT_EQ(Assets::PathOf(a), "data/Slow.json");
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetsTest, AssetsReferringToEachOtherInACircleResolveToTheSameObjects) {
    WriteAsset("data/A.json", R"({ "speed": 1, "next": "data/B.json" })");
    // Loading A reads B, which names A again before A is finished. B has to receive the object
    // already begun, or the load would never end or make a second A. B also lists itself.
    WriteAsset("data/B.json",
               R"({ "speed": 2, "next": "data/A.json", "others": ["data/A.json", "data/B.json"] })");
    const SettingsSO* a = Assets::Load<SettingsSO>("data/A.json");
    const SettingsSO* b = Assets::Load<SettingsSO>("data/B.json");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(b->others, (std::vector<const SettingsSO*>{a, b}));
    EXPECT_EQ(b->next->next, b);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetsTest, ScratchRootShadowsTheGameAssets) {
    // The first root holding a path wins, so a test's file replaces the real one of the same name.
    WriteAsset("resources/GameResources.json", R"({ "speed": 3 })");
    const SettingsSO* s = Assets::Load<SettingsSO>("resources/GameResources.json");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speed, 3);
}

TEST_F(AssetsTest, PathsLeavingTheRootsAreRefused) {
    // A good asset, loaded last, to show that the refusals leave ordinary loading working.
    WriteAsset("data/Inside.json", R"({ "speed": 1 })");
    // The second path starts inside but climbs out: data/.. is back at the root and the next ..
    // leaves it. The third is absolute and the last is empty.
    for (std::string path : {"../x.json", "data/../../x.json", "/etc/passwd", ""}) {
        SCOPED_TRACE(path);
        // Cleared for each path so that the count of one error below belongs to this path alone.
        log.Clear();
        EXPECT_EQ(Assets::Load<SettingsSO>(path), nullptr);
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"" + path + "\""));
        EXPECT_EQ(Assets::Resolve(path), std::filesystem::path());
    }
    log.Clear();
    EXPECT_EQ(Assets::Load<SettingsSO>("../x.json"), nullptr);  // remembered: no second line
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_NE(Assets::Load<SettingsSO>("data/Inside.json"), nullptr);
}

TEST_F(AssetsTest, OnePathAskedForAsTwoKindsIsRefused) {
    WriteAsset("data/Both.json", R"({ "name": "x" })");
    // Loading it as a Prefab first settles the path's kind. The later request for SettingsSO gets
    // null and one error naming the path, not a pointer of the wrong type.
    ASSERT_NE(Assets::Load<Prefab>("data/Both.json"), nullptr);
    EXPECT_EQ(Assets::Load<SettingsSO>("data/Both.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "data/Both.json"));
}

}  // namespace
}  // namespace mh
