/*
 * Runs coroutines and delayed calls on a component and checks in which frame, and where within it,
 * they carry on or are dropped. Starting a routine runs it at once up to its first wait; the
 * scheduler then resumes it at the matching point of a later frame. Routines and probe hooks write
 * to one file-wide list, so their relative order can be compared. A guard inside a routine adds a
 * line when its frame is freed, which shows when a stop takes effect.
 */
#include <string>
#include <vector>

#include "Probe.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Time.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::Probe;
using test::Without;
using Calls = std::vector<std::string>;

// Routines are free functions taking what they touch by pointer: a coroutine lambda's captures would die
// with the lambda long before the routine ends.
void Say(Calls* log, const std::string& what) {
    // A guard can fire during teardown, when no world is current; the frame count is not asked for
    // then and the stamp is 0.
    log->push_back(std::to_string(World::HasCurrent() ? Time::FrameCount() : 0) + " " + what);
}

// Routines still suspended when a test ends are freed with its world, after the fixture's own members
// are gone: the log they write into must outlive both.
Calls calls;

// Tells the log when the routine's frame goes, whether it ended or was stopped.
struct FrameGuard {
    Calls* log;
    std::string name;
    ~FrameGuard() { Say(log, name + " freed"); }
};

// The text is taken by value: the coroutine frame keeps its own copy, while a reference to a
// temporary would dangle after the first wait.
Routine WaitThenSay(Calls* log, float seconds, std::string what) {
    co_await WaitSeconds{seconds};
    Say(log, what);
}

// Waits before it speaks, so starting it adds no line. The loop has no exit, so the freed line
// means it was stopped from outside.
Routine EveryFrame(Calls* log, std::string name) {
    FrameGuard guard{log, name};
    for (;;) {
        co_await NextFrame{};
        Say(log, name);
    }
}

Routine EveryStep(Calls* log) {
    for (;;) {
        co_await NextPhysicsStep{};
        Say(log, "step");
    }
}

class RoutineTest : public test::WorldTest {
protected:
    RoutineTest() {
        // The list outlives the tests, so lines left by an earlier one go first.
        calls.clear();
        Probe::sink = &calls;
        probe = world.CreateEntity("A")->AddComponent<Probe>();
    }
    ~RoutineTest() override { Probe::sink = nullptr; }

    Probe* probe;
};

TEST_F(RoutineTest, WaitSecondsCountsScaledTimeAndHoldsWhileTimeStands) {
    calls.clear();
    Time::SetTimeScale(0.5f);
    probe->StartRoutine(WaitThenSay(&calls, 1, "one second"));
    RunFrames(8, 0.25f);  // 0.125 s of game time a frame
    Time::SetTimeScale(0);
    // Eight frames of 0.125 s made up the first wait. This one gains nothing over frames 9 to 28
    // and gets its half second from frames 29 and 30 at full scale.
    probe->StartRoutine(WaitThenSay(&calls, 0.5f, "half a second"));
    RunFrames(20, 0.25f);
    Time::SetTimeScale(1);
    RunFrames(2, 0.25f);
    EXPECT_EQ(Without(calls, {"A."}), (Calls{"8 one second", "30 half a second"}));
}

TEST_F(RoutineTest, NextFrameResumesAfterTheNextFramesUpdates) {
    probe->onUpdate = [&](Probe& self) {
        // Started before frame 2's own resume point, yet it must wait for frame 3, where it comes
        // between Update and LateUpdate.
        if (Time::FrameCount() == 2) self.StartRoutine(EveryFrame(&calls, "tick"));
    };
    RunFrames(4);
    EXPECT_EQ(Without(calls, {"OnCreate", "OnEnable", "Start", "FixedUpdate"}),
              (Calls{"1 A.Update", "1 A.LateUpdate", "2 A.Update", "2 A.LateUpdate", "3 A.Update", "3 tick",
                     "3 A.LateUpdate", "4 A.Update", "4 tick", "4 A.LateUpdate"}));
}

// 1/60 s frames against a 0.02 s step give 0, 1, 1, 1, 1, 1 steps; 0.05 s frames give 2, 3, 2, 3.
TEST_F(RoutineTest, NextPhysicsStepResumesAfterEveryStep) {
    probe->StartRoutine(EveryStep(&calls));
    RunFrames(6);
    // A.Update is spelled out because plain Update would drop the FixedUpdate lines as well.
    EXPECT_EQ(Without(calls, {"OnCreate", "OnEnable", "Start", "A.Update", "LateUpdate"}),
              (Calls{"2 A.FixedUpdate", "2 step", "3 A.FixedUpdate", "3 step", "4 A.FixedUpdate", "4 step",
                     "5 A.FixedUpdate", "5 step", "6 A.FixedUpdate", "6 step"}));

    calls.clear();
    // Six frames made 0.1 s, five whole steps. The running total then reaches 7.5, 10, 12.5 and 15
    // steps, which adds 2, 3, 2 and 3 whole ones.
    RunFrames(4, 0.05f);
    std::vector<int> stepsPerFrame(4), resumesPerFrame(4);
    for (const auto& c : calls) {
        // The stamp leads the line and stoi stops at the space; frames 7 to 10 become 0 to 3.
        int frame = std::stoi(c) - 7;
        if (c.ends_with("A.FixedUpdate")) ++stepsPerFrame[size_t(frame)];
        if (c.ends_with(" step")) ++resumesPerFrame[size_t(frame)];
    }
    EXPECT_EQ(stepsPerFrame, (std::vector<int>{2, 3, 2, 3}));
    EXPECT_EQ(resumesPerFrame, stepsPerFrame);

    calls.clear();
    Time::SetTimeScale(0);
    RunFrames(3);
    EXPECT_EQ(Without(calls, {"A.Update", "A.LateUpdate"}), Calls{});
}

Routine Leaf(Calls* log) {
    Say(log, "leaf begins");
    co_await NextFrame{};
    Say(log, "leaf ends");
}
Routine Instant(Calls* log) {
    Say(log, "instant");
    co_return;
}
Routine Middle(Calls* log) {
    Say(log, "middle begins");
    // Frame 2 resumes Leaf, which ends; Instant runs in that same resume without costing a frame.
    // The half second then takes the 0.25 s frames 3 and 4, and Middle and Outer end together in
    // frame 4.
    co_await Leaf(log);
    co_await Instant(log);
    co_await WaitSeconds{0.5f};
    Say(log, "middle ends");
}
Routine Outer(Calls* log) {
    FrameGuard guard{log, "outer"};
    Say(log, "outer begins");
    co_await Middle(log);
    Say(log, "outer ends");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndAndThenCarriesOn) {
    calls.clear();
    RunFrames(1, 0.25f);
    RoutineHandle h = probe->StartRoutine(Outer(&calls));
    EXPECT_TRUE(world.scheduler().IsRunning(h));
    RunFrames(4, 0.25f);
    EXPECT_EQ(Without(calls, {"A."}),
              (Calls{"1 outer begins", "1 middle begins", "1 leaf begins", "2 leaf ends", "2 instant",
                     "4 middle ends", "4 outer ends", "4 outer freed"}));
    EXPECT_FALSE(world.scheduler().IsRunning(h));
}

// The handle comes by pointer because it is known only once StartRoutine has returned; it is read
// after the first wait, when the caller has stored it. A running routine is not cut off by its own
// stop: it goes on to its next wait and is freed there.
Routine StopsItself(Calls* log, Probe* owner, RoutineHandle* self) {
    FrameGuard guard{log, "self-stopper"};
    co_await NextFrame{};
    Say(log, "before stop");
    owner->StopRoutine(*self);
    Say(log, "after stop, until the next wait");
    co_await NextFrame{};
    Say(log, "never");
}

TEST_F(RoutineTest, StoppingEndsARoutineAtAnyPointAndStaleHandlesAreHarmless) {
    calls.clear();
    RoutineHandle first = probe->StartRoutine(EveryFrame(&calls, "first"));
    RoutineHandle second = probe->StartRoutine(EveryFrame(&calls, "second"));
    RoutineHandle ended = probe->StartRoutine(Instant(&calls));
    RoutineHandle self;
    self = probe->StartRoutine(StopsItself(&calls, probe, &self));
    EXPECT_FALSE(world.scheduler().IsRunning(ended));
    RunFrames(1);
    // This routine is suspended, so it is freed right here, still under stamp 1.
    probe->StopRoutine(first);
    probe->StopRoutine(first);  // again: nothing
    probe->StopRoutine(ended);  // ended long ago: nothing, and no other routine is hit
    probe->StopRoutine(RoutineHandle{});
    RunFrames(2);

    EXPECT_EQ(Without(calls, {"A."}),
              (Calls{"0 instant", "1 first", "1 second", "1 before stop", "1 after stop, until the next wait",
                     "1 self-stopper freed", "1 first freed", "2 second", "3 second"}));
    EXPECT_TRUE(world.scheduler().IsRunning(second));
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyTheComponentsOwn) {
    Probe* other = world.CreateEntity("B")->AddComponent<Probe>();
    probe->StartRoutine(EveryFrame(&calls, "a1"));
    probe->StartRoutine(EveryFrame(&calls, "a2"));
    other->StartRoutine(EveryFrame(&calls, "b"));
    calls.clear();
    probe->StopAllRoutines();
    RunFrames(1);
    EXPECT_EQ(Without(calls, {"A.", "B."}), (Calls{"0 a1 freed", "0 a2 freed", "1 b"}));
}

Routine StartsAnother(Calls* log, Probe* owner) {
    FrameGuard guard{log, "starter"};
    // Belongs to the component, not to the calling routine, so it goes on after the starter is
    // stopped.
    owner->StartRoutine(EveryFrame(log, "started"));
    Say(log, "starter goes on");
    co_await NextFrame{};
    // The second wait keeps the starter alive past frame 1, so the test has something to stop.
    co_await NextFrame{};
}

TEST_F(RoutineTest, ARoutineMayStartAnotherThatOutlivesIt) {
    calls.clear();
    RoutineHandle starter = probe->StartRoutine(StartsAnother(&calls, probe));
    RunFrames(1);
    probe->StopRoutine(starter);
    RunFrames(1);
    EXPECT_EQ(Without(calls, {"A."}),
              (Calls{"0 starter goes on", "1 started", "1 starter freed", "2 started"}));
}

TEST_F(RoutineTest, RoutinesKeepRunningWhileDisabledButNotWhileInactive) {
    calls.clear();
    probe->StartRoutine(EveryFrame(&calls, "tick"));
    probe->SetEnabled(false);
    RunFrames(1);
    probe->entity().SetActive(false);
    RunFrames(1);
    EXPECT_EQ(Without(calls, {"A."}), (Calls{"1 tick", "1 tick freed"}));

    log.Clear();
    // A start on an inactive entity gives a handle that tests false and logs one info line.
    EXPECT_FALSE(probe->StartRoutine(EveryFrame(&calls, "refused")));
    EXPECT_EQ(log.Count(LogLevel::Info), 1u);
    EXPECT_EQ(world.scheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutinesAtTheEndOfTheFrame) {
    calls.clear();
    probe->StartRoutine(EveryFrame(&calls, "tick"));
    probe->onUpdate = [&](Probe& self) {
        // Update comes before the resume point, so the routine still ticks in frame 2 and is freed
        // when the frame ends.
        if (Time::FrameCount() == 2) world.Destroy(&self.entity());
    };
    RunFrames(3);
    EXPECT_EQ(Without(calls, {"A."}), (Calls{"1 tick", "2 tick", "2 tick freed"}));
    EXPECT_EQ(world.scheduler().RunningCount(), 0u);
}

class Pinger : public Component {
public:
    void Ping() { pings.push_back(int(Time::FrameCount())); }
    std::vector<int> pings;
};

class InvokeTest : public test::WorldTest {
protected:
    InvokeTest() {
        ComponentRegistry::Instance().Register<Pinger>("RoutineTestPinger").Operation("Ping", &Pinger::Ping);
        pinger = world.CreateEntity("P")->AddComponent<Pinger>();
    }
    Pinger* pinger;
};

TEST_F(InvokeTest, DelayedCallsCountScaledTime) {
    Time::SetTimeScale(0.5f);
    pinger->Invoke([this] { pinger->Ping(); }, 1);
    // Due in frame 8, after 8 * 0.125 s; the four frames that follow show that it does not repeat.
    RunFrames(12, 0.25f);
    EXPECT_EQ(pinger->pings, (std::vector<int>{8}));
    EXPECT_FALSE(pinger->IsInvoking());
}

TEST_F(InvokeTest, RepeatingCallsRunUntilCancelled) {
    // First due at 0.5 s, in frame 2, then every 0.25 s: frames 3 and 4.
    pinger->InvokeRepeating([this] { pinger->Ping(); }, 0.5f, 0.25f);
    RunFrames(4, 0.25f);
    EXPECT_TRUE(pinger->IsInvoking());
    pinger->CancelInvoke();
    EXPECT_FALSE(pinger->IsInvoking());
    RunFrames(4, 0.25f);
    EXPECT_EQ(pinger->pings, (std::vector<int>{2, 3, 4}));
}

TEST_F(InvokeTest, CallsByOperationName) {
    pinger->Invoke("Ping", 0.5f);
    // One second is four frames, so this fires in frames 4 and 8; the single call accounts for
    // frame 2.
    pinger->InvokeRepeating("Ping", 1, 1);
    RunFrames(8, 0.25f);
    EXPECT_EQ(pinger->pings, (std::vector<int>{2, 4, 8}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // An unknown name does not throw: by the end of the next frame there is one error, naming both
    // the operation and the registered type.
    pinger->Invoke("Pong", 0);
    RunFrames(1, 0.25f);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pong"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RoutineTestPinger"));
    EXPECT_EQ(pinger->pings.size(), 3u);
}

// A call due in the frame its component is destroyed, or after, never reaches it.
TEST_F(InvokeTest, CallsOfADestroyedComponentAreDropped) {
    // Counted in a local because both components are gone by the time of the check.
    int made = 0;
    pinger->Invoke([&] { ++made; }, 0.5f);
    Pinger* second = world.CreateEntity("Q")->AddComponent<Pinger>();
    second->Invoke([&] { ++made; }, 0.5f);
    Probe* killer = world.CreateEntity("K")->AddComponent<Probe>();
    killer->onUpdate = [&](Probe&) {
        // The call is due in this very frame, at 0.5 s, and the destruction request must win.
        if (Time::FrameCount() == 2) world.Destroy(&pinger->entity());
    };
    world.Destroy(&second->entity());
    world.Flush();
    RunFrames(4, 0.25f);
    EXPECT_EQ(made, 0);
}

}  // namespace
}  // namespace mh
