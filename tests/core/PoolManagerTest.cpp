/*
 * Tests the pool manager from building its pools to handing out and recalling copies. Each test
 * writes a template whose poolArray describes the pools, instantiates it, runs a frame and then
 * asks the manager for copies by their template. The tests act as the callers would: they receive
 * a copy switched off, switch it on and ask again until its turn comes round. A small component on
 * the copies counts how often it is enabled and disabled, which tells a real recall from a copy
 * that was already off.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PoolManager.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// What a pooled shot or effect would be: it only counts how often it was switched on and off.
class PooledThing : public Component {
public:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    // Zero means the copy has never been active since it was made. A rise in disables means that a
    // copy in use was switched off.
    int enables = 0;
    int disables = 0;
};

class PoolManagerTest : public test::WorldTest {
protected:
    // The component must be registered before a template that names it is loaded, since the JSON
    // refers to it by this string. Shot has an uneven scale of its own, so a scale restored from
    // the template cannot be mistaken for a plain (1, 1, 1).
    PoolManagerTest() {
        ComponentRegistry::Instance().Register<PooledThing>("PooledThing");
        WriteAsset("templates/Shot.json", R"({ "name": "Shot", "scale": [2, 3, 1],
            "components": [ { "type": "PooledThing" } ] })");
        WriteAsset("templates/Spark.json",
                   R"({ "name": "Spark", "components": [ { "type": "PooledThing" } ] })");
    }

    const Prefab* ShotPrefab() const { return Assets::Load<Prefab>("templates/Shot.json"); }

    // A pool manager at (10, 5) with the given poolArray, after its first frame.
    PoolManager* MakePoolManager(const std::string& poolArrayJson, const std::string& file = "Pools") {
        // The file name is a parameter so that a test that builds several managers can write each
        // one to a template of its own.
        std::string path = "templates/" + file + ".json";
        WriteAsset(path, R"({ "name": "Pools", "position": [10, 5],
            "components": [ { "type": "PoolManager", "fields": { "poolArray": )" +
                             poolArrayJson + " } } ] }");
        const Prefab* pools = Assets::Load<Prefab>(path);
        EXPECT_NE(pools, nullptr);
        // Reported with EXPECT and a plain return, because gtest's ASSERT macros can only be used
        // in functions that return void.
        if (!pools) return nullptr;
        world.Instantiate(*pools);
        RunFrames(1);
        // Gives what the manager's own lookup finds rather than the entity just instantiated, so
        // the result is null if no manager registered itself.
        return PoolManager::Instance();
    }

    // For tests that do not care about the placement. Null means either that the pool gave nothing
    // or that it gave a component of another type; the tests treat both as a failure.
    PooledThing* Reuse(PoolManager& pm, const Prefab* prefab) {
        return dynamic_cast<PooledThing*>(pm.ReuseComponent(prefab, {0, 0, 0}, 0));
    }
};

TEST_F(PoolManagerTest, CreatesInactiveCopiesUnderAnAnchorNamedAfterTheTemplate) {
    PoolManager* pm = MakePoolManager(R"([ { "poolSize": 3, "prefab": "templates/Shot.json",
                                             "componentType": "PooledThing" } ])");
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->objectPoolRoot, &pm->transform());

    // The anchor's name is the template's name with "Anchor" added. It stays active itself, so a
    // copy's own switch decides whether that copy is on.
    Entity* anchor = pm->entity().FindChild("ShotAnchor");
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(anchor->activeSelf());
    ASSERT_EQ(anchor->transform().childCount(), 3u);
    for (Transform* copy : anchor->transform().children()) {
        EXPECT_FALSE(copy->entity().activeSelf());
        ASSERT_NE(copy->entity().GetComponent<PooledThing>(), nullptr);
        // Made inactive from the start: no copy is switched on and off while the scene starts.
        EXPECT_EQ(copy->entity().GetComponent<PooledThing>()->enables, 0);
    }
    ASSERT_EQ(pm->poolDictionary.size(), 1u);
    // Pools are looked up by the template's id, and each holds as many entries as its poolSize
    // asked for.
    ASSERT_TRUE(pm->poolDictionary.contains(ShotPrefab()->id()));
    EXPECT_EQ(pm->poolDictionary.at(ShotPrefab()->id()).size(), 3u);
}

TEST_F(PoolManagerTest, HandsOutCopiesInStrictRotationAndRecallsTheOldest) {
    PoolManager* pm = MakePoolManager(R"([ { "poolSize": 3, "prefab": "templates/Shot.json",
                                             "componentType": "PooledThing" } ])");
    ASSERT_NE(pm, nullptr);

    // With three copies the order is A, B, C and then A again. The first round has to give three
    // different ones.
    PooledThing* a = Reuse(*pm, ShotPrefab());
    PooledThing* b = Reuse(*pm, ShotPrefab());
    PooledThing* c = Reuse(*pm, ShotPrefab());
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // Handed out inactive; the callers switch them on. B finishes early, A and C are still in use.
    for (PooledThing* t : {a, b, c}) {
        EXPECT_FALSE(t->entity().activeSelf());
        t->entity().SetActive(true);
    }
    b->entity().SetActive(false);
    RunFrames(1);

    // B is free and A is still in use, yet A comes next: the order of handing out decides, not
    // which copy is idle. A is switched off on the way, so its caller loses it.
    EXPECT_EQ(Reuse(*pm, ShotPrefab()), a);
    EXPECT_FALSE(a->entity().activeSelf());
    EXPECT_EQ(a->disables, 1);  // recalled while in flight

    // B was already switched off once above, so its count is compared with this value and not with
    // zero.
    int bDisables = b->disables;
    EXPECT_EQ(Reuse(*pm, ShotPrefab()), b);  // already off: nothing to recall
    EXPECT_EQ(b->disables, bDisables);
    EXPECT_EQ(Reuse(*pm, ShotPrefab()), c);
    // The rotation goes on as A, B, C, A; neither the recall of A nor the early finish of B
    // changed it.
    EXPECT_EQ(Reuse(*pm, ShotPrefab()), a);
}

TEST_F(PoolManagerTest, ReusedCopyIsPlacedInTheWorldWithTheTemplateScale) {
    // A pool of one makes the second request return the copy from the first, with whatever its
    // user did to it.
    PoolManager* pm = MakePoolManager(R"([ { "poolSize": 1, "prefab": "templates/Shot.json",
                                             "componentType": "PooledThing" } ])");
    ASSERT_NE(pm, nullptr);
    Component* shot = pm->ReuseComponent(ShotPrefab(), {1, 2, 0}, 45);
    ASSERT_NE(shot, nullptr);
    shot->entity().SetActive(true);
    shot->transform().SetLocalScale({7, 7, 7});  // grown while in use

    // Had these numbers been taken as local to a parent at (10, 5), the copy would end up at (7,
    // 9) instead of (−3, 4).
    Component* again = pm->ReuseComponent(ShotPrefab(), {-3, 4, 0}, -90);
    ASSERT_EQ(again, shot);
    EXPECT_EQ(again->transform().localScale(), (Vector3{2, 3, 1}));
    // World values, although the copy sits under the pool manager at (10, 5).
    EXPECT_NEAR(again->transform().position().x, -3, 1e-4);
    EXPECT_NEAR(again->transform().position().y, 4, 1e-4);
    EXPECT_NEAR(again->transform().rotation(), -90, 1e-3);
}

TEST_F(PoolManagerTest, SecondEntryForATemplateAddsNothing) {
    PoolManager* pm = MakePoolManager(R"([
        { "poolSize": 2, "prefab": "templates/Shot.json", "componentType": "PooledThing" },
        { "poolSize": 5, "prefab": "templates/Spark.json", "componentType": "PooledThing" },
        { "poolSize": 4, "prefab": "templates/Shot.json", "componentType": "PooledThing" } ])");
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->transform().childCount(), 2u);  // ShotAnchor and SparkAnchor
    Entity* anchor = pm->entity().FindChild("ShotAnchor");
    ASSERT_NE(anchor, nullptr);
    // The first entry's size stands: two copies, neither the 4 of the later entry nor the 6 of
    // both together.
    EXPECT_EQ(anchor->transform().childCount(), 2u);

    PooledThing* first = Reuse(*pm, ShotPrefab());
    Reuse(*pm, ShotPrefab());
    // The third request is back at the first copy, so the rotation is also two long and holds no
    // hidden extras.
    EXPECT_EQ(Reuse(*pm, ShotPrefab()), first);
}

TEST_F(PoolManagerTest, TemplateWithoutAPoolLogsAndYieldsNone) {
    PoolManager* pm = MakePoolManager(R"([ { "poolSize": 2, "prefab": "templates/Shot.json",
                                             "componentType": "PooledThing" } ])");
    ASSERT_NE(pm, nullptr);
    const Prefab* spark = Assets::Load<Prefab>("templates/Spark.json");
    ASSERT_NE(spark, nullptr);
    // Drops whatever was logged while the pools were built, as the comparison below wants exactly
    // one line.
    log.Clear();

    EXPECT_EQ(pm->ReuseComponent(spark, {0, 0, 0}, 0), nullptr);
    // Compared before the call with a null template, so the test fixes that call's result but not
    // whether it logs.
    EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"No object pool for Spark"});
    EXPECT_EQ(pm->ReuseComponent(nullptr, {0, 0, 0}, 0), nullptr);
}

TEST_F(PoolManagerTest, ComponentTypeNotOnTheCopiesGivesEmptyEntriesAndSaysSoOnce) {
    struct Case {
        const char* componentType;
        const char* logged;
    };
    const Case cases[] = {
        {"NoSuchThing", "Object pool for Shot: no component class named \"NoSuchThing\""},
        {"Camera", "Object pool for Shot: the template has no Camera on its root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.componentType);
        // Removes the manager of the case before, so that the lookup in MakePoolManager answers
        // with the new one. This comes before the log is cleared, which keeps its messages out of
        // the comparison.
        if (PoolManager* previous = PoolManager::Instance()) world.Destroy(&previous->entity());
        log.Clear();
        PoolManager* pm = MakePoolManager(std::string(R"([ { "poolSize": 3, "prefab": "templates/Shot.json",
                                                               "componentType": ")") +
                                              c.componentType + "\" } ]",
                                          c.componentType);
        ASSERT_NE(pm, nullptr);
        // One line for the whole pool, although it has three copies that lack the component.
        EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{c.logged});
        // The copies exist; the pool just has nothing to hand out.
        Entity* anchor = pm->entity().FindChild("ShotAnchor");
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->transform().childCount(), 3u);
        // The entries are there but empty, so a request gives null and not a copy without the
        // wanted component.
        EXPECT_EQ(pm->ReuseComponent(ShotPrefab(), {0, 0, 0}, 0), nullptr);
    }
}

}  // namespace
}  // namespace mh
