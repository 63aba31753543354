/*
 * Tests that SingletonComponent keeps one instance per type, here with a small manager that does
 * its own setup after the base step. The first instance registers itself in OnCreate, and a later
 * one has its whole entity destroyed instead. The tests create duplicates from a scene file and at
 * run time, then destroy the instance, its world or its scene and check that the next one can take
 * its place.
 */
#include <gtest/gtest.h>

#include "core/SingletonComponent.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// A manager that, like the game manager, does further work after the base step when it was kept.
class TestManager : public SingletonComponent<TestManager> {
public:
    // The base step must run first, because it decides whether this instance is kept. A duplicate
    // leaves before the setup, so it changes nothing on its way out.
    void OnCreate() override {
        SingletonComponent::OnCreate();
        if (!IsRegisteredInstance()) return;
        didSetUp = true;
    }
    bool didSetUp = false;
};

class SingletonTest : public test::WorldTest {
protected:
    SingletonTest() {
        // The scene file refers to the component by this registered name, which differs from the
        // class name.
        ComponentRegistry::Instance().Register<TestManager>("SingletonTestManager");
        WriteAsset("scenes/TwoManagers.json", R"({ "entities": [
            { "name": "First", "components": [ { "type": "SingletonTestManager" } ] },
            { "name": "Second", "components": [ { "type": "SingletonTestManager" } ],
              "children": [ { "name": "Child" } ] } ] })");
    }

    std::vector<TestManager*> AllManagers() const { return world.FindObjectsOfType<TestManager>(true); }
};

TEST_F(SingletonTest, SecondInstanceInASceneDestroysItsWholeEntityAndLeavesTheFirst) {
    world.LoadScene("TwoManagers");

    TestManager* first = TestManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "First");
    EXPECT_TRUE(first->didSetUp);
    ASSERT_EQ(AllManagers().size(), 1u);  // the duplicate is already skipped by lookups

    // The duplicate is only marked until a frame has run, so the scene's roots and the entity
    // count are checked after it.
    RunFrames(1);
    Scene* scene = world.GetScene("TwoManagers");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->roots.size(), 1u);
    EXPECT_EQ(scene->roots[0]->name(), "First");
    EXPECT_EQ(world.entityCount(), 1u);  // "Second" went with its child
    EXPECT_EQ(TestManager::Instance(), first);
}

TEST_F(SingletonTest, DuplicateAddedAtRunTimeStopsAfterTheBaseStep) {
    TestManager* first = world.CreateEntity("First")->AddComponent<TestManager>();
    Entity* secondEntity = world.CreateEntity("Second");
    TestManager* second = secondEntity->AddComponent<TestManager>();

    EXPECT_EQ(TestManager::Instance(), first);
    // The duplicate still exists here, marked for destruction. Both it and secondEntity may be
    // read only until the Flush below.
    EXPECT_FALSE(second->didSetUp);
    EXPECT_TRUE(secondEntity->IsDestroyRequested());
    world.Flush();
    EXPECT_EQ(world.entityCount(), 1u);
    EXPECT_EQ(TestManager::Instance(), first);
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsAbsent) {
    // Destroyed in this world: the next one registers at once, even before the end of the frame.
    TestManager* old = world.CreateEntity("Old")->AddComponent<TestManager>();
    world.Destroy(&old->entity());
    // A destroyed instance stops counting at once, which leaves the place free for the next one
    // without waiting for a frame.
    EXPECT_EQ(TestManager::Instance(), nullptr);
    TestManager* replacement = world.CreateEntity("New")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), replacement);
    EXPECT_TRUE(replacement->didSetUp);
}

TEST_F(SingletonTest, NewWorldOrReloadedSceneRegistersItsOwnInstance) {
    {
        World earlier;
        earlier.CreateEntity("Earlier")->AddComponent<TestManager>();
        ASSERT_NE(TestManager::Instance(), nullptr);
    }
    // The instance ended with its world, and the lookup must give null instead of a pointer into
    // that world.
    EXPECT_EQ(TestManager::Instance(), nullptr);

    world.LoadScene("TwoManagers");
    TestManager* before = TestManager::Instance();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(&before->world(), &world);

    // From here on before points to a destroyed object. It is not compared with after, because the
    // new instance may sit at the same address.
    world.LoadScene("TwoManagers");  // unloads the old scene, then loads it again
    TestManager* after = TestManager::Instance();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->didSetUp);
    // One manager again: the reload brought its own duplicate, which was turned away like the
    // first time, and none of the old scene's managers is left.
    ASSERT_EQ(AllManagers().size(), 1u);
    EXPECT_EQ(AllManagers()[0], after);
    EXPECT_EQ(after->entity().scene(), world.GetScene("TwoManagers"));
}

}  // namespace
}  // namespace mh
