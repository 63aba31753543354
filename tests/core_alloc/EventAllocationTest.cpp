// Heap use of the event channels. This program replaces the global operator new and delete with a version
// that counts allocations while a flag is set, which is why it is a test program of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/AimWeaponEvent.h"
#include "core/DestroyedEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/HealthEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/StaticEventHandler.h"
#include "core/WeaponFiredEvent.h"
#include "core/WeaponReloadedEvent.h"
#include "platform/runtime/Entity.h"
#include "support/TestWorld.h"

namespace {
// Stays false outside AllocationsDuring, so what the test framework and the world allocate goes
// uncounted. Atomic, like the counter, because a replaced operator new serves every thread of the
// process.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Counts the request before trying it. A request for 0 bytes must still yield a non-null pointer,
// whereas malloc(0) may return null, so 1 byte is asked for instead. Failure throws, as callers of
// plain new expect.
void* CountedAllocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The replaced new takes its memory from malloc, so each replaced delete has to give it back
// through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The compiler may call the sized forms when it knows the size; free needs the pointer alone, so
// the size is dropped.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace mh {
namespace {

// Counts the heap allocations made by fn alone.
template <class Fn>
long AllocationsDuring(Fn&& fn) {
    // The counter is cleared before the flag goes up, and the flag goes down before the result is
    // read, so work around fn stays out of the count. Calls can't be nested: an inner one would
    // zero the outer count and switch counting off early.
    g_allocations = 0;
    g_counting = true;
    fn();
    g_counting = false;
    return g_allocations;
}

class EventAllocationTest : public test::WorldTest {
protected:
    // Creating the entity and its components happens here with counting off, so tests measure
    // raises and not set-up.
    EventAllocationTest() {
        Entity* e = world.CreateEntity("Player");
        velocity = e->AddComponent<MovementByVelocityEvent>();
        toPosition = e->AddComponent<MovementToPositionEvent>();
        idle = e->AddComponent<IdleEvent>();
        aim = e->AddComponent<AimWeaponEvent>();
        fire = e->AddComponent<FireWeaponEvent>();
        reload = e->AddComponent<ReloadWeaponEvent>();
        fired = e->AddComponent<WeaponFiredEvent>();
        reloaded = e->AddComponent<WeaponReloadedEvent>();
        setActive = e->AddComponent<SetActiveWeaponEvent>();
        health = e->AddComponent<HealthEvent>();
        destroyed = e->AddComponent<DestroyedEvent>();
    }

    void RaiseEverything() {
        StaticEventHandler::CallRoomChangedEvent(nullptr);
        StaticEventHandler::CallRoomEnemiesDefeatedEvent(nullptr);
        StaticEventHandler::CallPointsScoredEvent(10);
        // The cast comes before the shift, since 1 << 33 overflows a 32-bit int. The score is
        // 8589934592, more than 32 bits hold.
        StaticEventHandler::CallScoreChangedEvent(int64_t(1) << 33, 3);
        StaticEventHandler::CallMultiplierEvent(true);
        velocity->CallMovementByVelocityEvent({1, 0}, 8);
        toPosition->CallMovementToPositionEvent({1, 1, 0}, {0, 0, 0}, 8, {1, 1}, true);
        idle->CallIdleEvent();
        aim->CallAimWeaponEvent(AimDirection::Up, 90, 88, {0, 1, 0});
        fire->CallFireWeaponEvent(true, true, AimDirection::Up, 90, 88, {0, 1, 0});
        reload->CallReloadWeaponEvent(nullptr, 0);
        fired->CallWeaponFiredEvent(nullptr);
        reloaded->CallWeaponReloadedEvent(nullptr);
        setActive->CallSetActiveWeaponEvent(nullptr);
        health->CallHealthChangedEvent(0.75f, 15, 5);
        destroyed->CallDestroyedEvent(false, 20);
    }

    MovementByVelocityEvent* velocity;
    MovementToPositionEvent* toPosition;
    IdleEvent* idle;
    AimWeaponEvent* aim;
    FireWeaponEvent* fire;
    ReloadWeaponEvent* reload;
    WeaponFiredEvent* fired;
    WeaponReloadedEvent* reloaded;
    SetActiveWeaponEvent* setActive;
    HealthEvent* health;
    DestroyedEvent* destroyed;
};

TEST_F(EventAllocationTest, RaisingWithoutSubscribersAllocatesNothing) {
    EXPECT_EQ(AllocationsDuring([&] { RaiseEverything(); }), 0);
}

struct Listener {
    // Runs while allocations are counted, so push_back must find spare capacity. Without the
    // reserve calls in the test, the vector's own growth would be charged to the raise.
    void OnPoints(const PointsScoredArgs& args) { points.push_back(reinterpret_cast<uintptr_t>(&args)); }
    void OnHealth(HealthEvent&, const HealthEventArgs& args) {
        health.push_back(reinterpret_cast<uintptr_t>(&args));
    }
    void OnIdle(IdleEvent&) { ++idles; }
    // Addresses only: the records are gone once the raise returns.
    std::vector<uintptr_t> points, health;
    int idles = 0;
};

// Each raise builds its one record on the stack and hands the same one to every subscriber, so a raise
// with subscribers allocates nothing either.
TEST_F(EventAllocationTest, RaisingWithSubscribersBuildsOneRecordAndAllocatesNothing) {
    Listener first, second;
    first.points.reserve(4);
    second.points.reserve(4);
    first.health.reserve(4);
    second.health.reserve(4);
    // The counter sees allocations: subscribing copies the list.
    EXPECT_GT(AllocationsDuring([&] {
                  // A count above 0 here shows that the replaced operator new is in use; otherwise
                  // the 0 expected below would prove nothing.
                  StaticEventHandler::OnPointsScored.Subscribe(&first, &Listener::OnPoints);
                  StaticEventHandler::OnPointsScored.Subscribe(&second, &Listener::OnPoints);
                  health->OnHealthChanged.Subscribe(&first, &Listener::OnHealth);
                  health->OnHealthChanged.Subscribe(&second, &Listener::OnHealth);
                  idle->OnIdle.Subscribe(&first, &Listener::OnIdle);
              }),
              0);

    const long during = AllocationsDuring([&] {
        StaticEventHandler::CallPointsScoredEvent(10);
        health->CallHealthChangedEvent(0.75f, 15, 5);
        idle->CallIdleEvent();
    });

    // OnPointsScored is static and outlives this test, while both listeners are locals. They are
    // removed before the first ASSERT, which could leave the function early and keep dangling
    // pointers in the channel. That is also why the count waits in a variable.
    StaticEventHandler::OnPointsScored.Unsubscribe(&first, &Listener::OnPoints);
    StaticEventHandler::OnPointsScored.Unsubscribe(&second, &Listener::OnPoints);
    EXPECT_EQ(during, 0);
    ASSERT_EQ(first.points.size(), 1u);
    ASSERT_EQ(second.points.size(), 1u);
    // Equal addresses mean that both subscribers were handed the same object, not a copy each.
    EXPECT_EQ(first.points[0], second.points[0]);
    ASSERT_EQ(first.health.size(), 1u);
    ASSERT_EQ(second.health.size(), 1u);
    EXPECT_EQ(first.health[0], second.health[0]);
    EXPECT_EQ(first.idles, 1);
}

}  // namespace
}  // namespace mh
