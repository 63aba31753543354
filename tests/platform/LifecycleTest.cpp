/*
 * Drives a test world frame by frame and compares the hooks its components hear with the exact
 * sequence they should come in. Probe components append to the fixture's list through a static
 * pointer, so lines from different entities interleave in true call order. RunFrames plays whole
 * frames; destruction asked for between frames is carried out by Flush. A line carries the frame
 * count at the time, so a hook that fires between frames 1 and 2 is stamped 1.
 */
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::Probe;
using test::Without;
using Calls = std::vector<std::string>;

class LifecycleTest : public test::WorldTest {
protected:
    LifecycleTest() { Probe::sink = &calls; }
    // Runs before the list and the base fixture's world go: probes torn down with that world find
    // no sink and stay quiet instead of writing into a dead vector.
    ~LifecycleTest() override { Probe::sink = nullptr; }

    // Adding the probe to an active entity already runs OnCreate and OnEnable, so two lines stand
    // in the list when this returns; tests that do not want them clear the list or filter them
    // out.
    Probe* Make(const std::string& name, Entity* parent = nullptr) {
        return world.CreateEntity(name, parent)->AddComponent<Probe>();
    }

    Calls calls;
};

// Has no end of its own, so if it no longer runs, something stopped it.
Routine Forever() {
    for (;;)
        co_await NextFrame{};
}

// Frames of 1/60 s against a 0.02 s physics step: no step in frame 1, one in each of frames 2 and 3.
TEST_F(LifecycleTest, HooksRunInTheirOrderOverTheFirstFrames) {
    Make("A");
    RunFrames(3);
    EXPECT_EQ(calls, (Calls{"0 A.OnCreate", "0 A.OnEnable", "1 A.Start", "1 A.Update", "1 A.LateUpdate",
                            "2 A.FixedUpdate", "2 A.Update", "2 A.LateUpdate", "3 A.FixedUpdate",
                            "3 A.Update", "3 A.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameStartsInTheNextOne) {
    Entity* b = world.CreateEntity("B");
    Entity* c = world.CreateEntity("C");
    Probe* spawner = Make("S");
    // Frame 1's starts are over when this adds B's probe, so B waits for frame 2, where its Start
    // comes ahead of that frame's physics step.
    spawner->onUpdate = [&](Probe&) {
        if (world.time().frameCount == 1) b->AddComponent<Probe>();
    };
    spawner->onFixedUpdate = [&](Probe&) {
        if (world.time().frameCount == 2) c->AddComponent<Probe>();
    };
    RunFrames(3);
    // C arrives in the middle of frame 2's physics step: it misses the rest of that frame.
    EXPECT_EQ(Without(calls, {"S."}),
              (Calls{"1 B.OnCreate", "1 B.OnEnable", "2 B.Start", "2 C.OnCreate", "2 C.OnEnable",
                     "2 B.FixedUpdate", "2 B.Update", "2 B.LateUpdate", "3 C.Start", "3 B.FixedUpdate",
                     "3 C.FixedUpdate", "3 B.Update", "3 C.Update", "3 B.LateUpdate", "3 C.LateUpdate"}));
}

TEST_F(LifecycleTest, DisablingStopsUpdatesAndEnablingAgainDoesNotStartTwice) {
    Probe* a = Make("A");
    RunFrames(1);
    calls.clear();

    a->SetEnabled(false);
    EXPECT_FALSE(a->isActiveAndEnabled());
    RunFrames(1);
    a->SetEnabled(false);  // no second OnDisable
    a->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(calls,
              (Calls{"1 A.OnDisable", "2 A.OnEnable", "3 A.FixedUpdate", "3 A.Update", "3 A.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameStartsOnlyOnceEnabled) {
    Probe* a = Make("A");
    // OnCreate and OnEnable have already run in Make; what is held back is Start, which waits
    // through two frames and comes in frame 3.
    a->SetEnabled(false);
    RunFrames(2);
    a->SetEnabled(true);
    RunFrames(1);
    // The word Update also matches FixedUpdate and LateUpdate, so the three of them are left out.
    EXPECT_EQ(Without(calls, {"Update"}),
              (Calls{"0 A.OnCreate", "0 A.OnEnable", "0 A.OnDisable", "2 A.OnEnable", "3 A.Start"}));
}

TEST_F(LifecycleTest, DeactivationReachesDescendantsAndStopsTheirRoutines) {
    Probe* parent = Make("P");
    Probe* child = Make("C", &parent->entity());
    Probe* sleeper = Make("G", &child->entity());
    sleeper->entity().SetActive(false);
    RunFrames(1);
    RoutineHandle routine = child->StartRoutine(Forever());
    ASSERT_TRUE(world.scheduler().IsRunning(routine));
    calls.clear();

    // Takes effect at once: the parent hears OnDisable before the child, the child's own flag
    // stays set, and its routine is gone before another frame runs.
    parent->entity().SetActive(false);
    EXPECT_FALSE(child->entity().activeInHierarchy());
    EXPECT_TRUE(child->entity().activeSelf());
    EXPECT_FALSE(world.scheduler().IsRunning(routine));
    RunFrames(2);
    parent->entity().SetActive(true);
    RunFrames(1);

    // The grandchild stays off: it was switched off itself. Nobody starts a second time.
    EXPECT_EQ(Without(calls, {"FixedUpdate"}),
              (Calls{"1 P.OnDisable", "1 C.OnDisable", "3 P.OnEnable", "3 C.OnEnable", "4 P.Update",
                     "4 C.Update", "4 P.LateUpdate", "4 C.LateUpdate"}));
    EXPECT_FALSE(sleeper->entity().activeInHierarchy());
    EXPECT_FALSE(world.scheduler().IsRunning(routine));
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Probe* a = Make("A");
    Probe* b = Make("B", &a->entity());
    // Made last, so its Update comes after those of A and B: both still update in frame 2, then
    // miss LateUpdate because they are already marked.
    Probe* killer = Make("K");
    Weak<Entity> weakA = &a->entity();
    Weak<Probe> weakB = b;
    bool checkedDuringFrame = false;
    killer->onUpdate = [&](Probe&) {
        if (world.time().frameCount != 2) return;
        world.Destroy(&a->entity());
        // Still there until the frame ends, but already gone for anyone holding a weak reference.
        checkedDuringFrame = a->entity().IsDestroyRequested() && b->IsDestroyRequested() &&
                             b->entity().IsDestroyRequested() && !weakA && weakB.Get() == nullptr &&
                             a->entity().FindChild("B") == &b->entity() && world.entityCount() == 3;
    };
    RunFrames(1);
    calls.clear();
    RunFrames(2);

    EXPECT_TRUE(checkedDuringFrame);
    EXPECT_EQ(Without(calls, {"K.", "FixedUpdate"}),
              (Calls{"2 A.Update", "2 B.Update", "2 A.OnDisable", "2 B.OnDisable", "2 A.OnDestroy",
                     "2 B.OnDestroy"}));
    EXPECT_EQ(world.entityCount(), 1u);
    EXPECT_FALSE(weakA);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsEntity) {
    Probe* a = Make("A");
    Entity* e = &a->entity();
    RunFrames(1);
    calls.clear();
    world.Destroy(a);
    // No frame is running, so the request is carried out here, with the count still at 1.
    world.Flush();
    EXPECT_EQ(calls, (Calls{"1 A.OnDisable", "1 A.OnDestroy"}));
    EXPECT_EQ(e->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 0u);
    RunFrames(1);
    EXPECT_EQ(calls.size(), 2u);
}

// OnDestroy that sends another entity away, during a frame and outside one; each hears its hooks once.
TEST_F(LifecycleTest, OnDestroyMayDestroyAnotherEntity) {
    for (bool inFrame : {true, false}) {
        SCOPED_TRACE(inFrame ? "in a frame" : "between frames");
        calls.clear();
        Probe* a = Make("A");
        Probe* b = Make("B");
        Make("C", &b->entity());
        // Asked from inside A's own teardown. B and C are dealt with after A is finished, which is
        // why A's two lines come first.
        a->onDestroy = [&, b](Probe&) { world.Destroy(&b->entity()); };
        // The first pass runs in frame 1 and the second happens while the count still stands at 1,
        // so one expected list serves both.
        if (inFrame) {
            a->onUpdate = [&](Probe& self) { world.Destroy(&self.entity()); };
            RunFrames(1);
        } else {
            world.Destroy(&a->entity());
            world.Flush();
        }
        EXPECT_EQ(world.entityCount(), 0u);
        EXPECT_EQ(Without(calls, {"OnCreate", "OnEnable", "Start", "Update"}),
                  (Calls{"1 A.OnDisable", "1 A.OnDestroy", "1 B.OnDisable", "1 C.OnDisable", "1 B.OnDestroy",
                         "1 C.OnDestroy"}));
    }
}

// A hook that destroys its own entity outside a frame (a test calling into a component) must not pull the
// entity away under the runtime's feet.
TEST_F(LifecycleTest, SelfDestructionFromAHookOutsideAFrameIsSafe) {
    Probe* a = Make("A");
    // Asks for destruction while SetActive is still at work on the entity. OnDisable has been
    // heard by then, and destruction does not repeat it.
    a->onDisable = [&](Probe& self) { world.Destroy(&self.entity()); };
    a->entity().SetActive(false);
    world.Flush();
    EXPECT_EQ(world.entityCount(), 0u);
    EXPECT_EQ(Without(calls, {"OnCreate", "OnEnable"}), (Calls{"0 A.OnDisable", "0 A.OnDestroy"}));
}

// Hooks of an entity going dark or away may add to it: a component added to a dying entity is created
// and goes with it without ever being enabled, and so does a child made under it.
TEST_F(LifecycleTest, HooksMayAddToAnEntityThatIsGoing) {
    Probe* a = Make("A");
    a->onDisable = [](Probe& self) {
        // The size check lets this add a probe just once: A is disabled again when destroyed, and
        // by then it holds two.
        if (self.entity().components().size() == 1) self.entity().AddComponent<Probe>();
    };
    a->entity().SetActive(false);
    EXPECT_EQ(a->entity().components().size(), 2u);
    EXPECT_FALSE(a->entity().components()[1]->isActiveAndEnabled());
    a->entity().SetActive(true);
    calls.clear();

    Probe* b = Make("B");
    b->onDisable = [](Probe& self) { self.entity().AddComponent<Probe>(); };
    b->onDestroy = [this](Probe& self) {
        world.CreateEntity("Spawn", &self.entity())->AddComponent<Probe>();
    };
    // B ends with two probes, hence two OnDestroy lines, but one OnDisable, since the added probe
    // was not enabled. That probe has no callbacks either, so Spawn is made once.
    world.Destroy(&a->entity());
    world.Destroy(&b->entity());
    world.Flush();
    EXPECT_EQ(world.entityCount(), 0u);
    EXPECT_EQ(Without(calls, {"A.", "OnCreate", "OnEnable"}),
              (Calls{"0 B.OnDisable", "0 B.OnDestroy", "0 B.OnDestroy", "0 Spawn.OnDestroy"}));
}

TEST_F(LifecycleTest, WorldDestructorUnwindsEverything) {
    {
        // Is the current world while it lives, and its probes write to the same list because the
        // sink is static. It goes with a routine and a delayed call still pending.
        World inner;
        ASSERT_EQ(&World::Current(), &inner);
        Entity* ea = inner.CreateEntity("A");
        Probe* a = ea->AddComponent<Probe>();
        Probe* b = inner.CreateEntity("B")->AddComponent<Probe>();
        inner.CreateEntity("C", &b->entity())->AddComponent<Probe>();
        // Asks for B's destruction while the world is already unwinding; B must still hear its
        // hooks once. Here the whole world is disabled before anything is destroyed, so the three
        // OnDisable lines lead.
        a->onDestroy = [&inner, b](Probe&) { inner.Destroy(&b->entity()); };
        b->StartRoutine(Forever());
        b->Invoke([] {}, 5);
        inner.Tick(1.f / 60);
        calls.clear();
    }
    EXPECT_EQ(&World::Current(), &world);
    EXPECT_EQ(calls, (Calls{"1 A.OnDisable", "1 B.OnDisable", "1 C.OnDisable", "1 A.OnDestroy",
                            "1 B.OnDestroy", "1 C.OnDestroy"}));
}

}  // namespace
}  // namespace mh
