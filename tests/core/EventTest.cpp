/*
 * Pins down how events reach their subscribers: in order of subscription, from a list fixed when
 * the raise begins, with nested raises finished before the outer one goes on. The plain event is
 * tested with listeners that write to a shared journal, so the order of calls can be compared as a
 * list of strings. The static channels outlive any one test, so subscriptions to them are tied to
 * a scope. The entity channels are components on an entity, and their tests also check that each
 * passes itself as the sender. Listeners are held by pointer and must stay alive while they are
 * subscribed and raises can happen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/AimWeaponEvent.h"
#include "core/DestroyedEvent.h"
#include "core/Event.h"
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
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Subscribes for the life of a scope, so a failing test cannot leave listeners on the static channels.
template <class E, class O, class F>
class ScopedSubscription {
public:
    // Subscribes at once. The handler is kept because unsubscribing matches on the pair of object
    // and handler, so the destructor must pass the same two values.
    ScopedSubscription(E& event, O* object, F handler) : event_(event), object_(object), handler_(handler) {
        event_.Subscribe(object_, handler_);
    }
    ~ScopedSubscription() { event_.Unsubscribe(object_, handler_); }
    // A copy would unsubscribe a second time when it is destroyed, and could take away another
    // subscription of the same object and handler.
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;

private:
    // Neither the event nor the listener is owned. Both must outlive this object, so the listener
    // has to be declared before it.
    E& event_;
    O* object_;
    F handler_;
};

struct Args {
    int value = 0;
};
using TestEvent = Event<const Args&>;

// A listener that writes its name into a shared journal and can run a step of its own inside the call.
class Listener {
public:
    // The journal is held by reference, so several listeners write to one list and their entries
    // show the order of calls between them.
    Listener(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}

    void OnValue(const Args& args) {
        // The entry is written before the extra step runs, so anything that step causes appears
        // after it in the journal.
        journal_.push_back(name_ + ":" + std::to_string(args.value));
        if (duringCall) duringCall();
    }
    // Leaves out the value, so an entry shows which of the two handlers was called.
    void OnOther(const Args&) { journal_.push_back(name_ + ":other"); }

    // May be left empty, in which case the listener only writes its entry.
    std::function<void()> duringCall;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

using Journal = std::vector<std::string>;

// A raise works through the subscribers it had when it began. This cuts both ways: a listener
// added during the raise waits for the next one, and a listener removed during it is still called
// once more. In the second case b gets the value 1 although a has already unsubscribed it, so a
// handler must cope with one call after its removal.
TEST(EventTest, ChangesDuringARaiseApplyFromTheNextRaiseOn) {
    struct Case {
        const char* what;
        // Runs inside the first subscriber's call; a, b and c are the three listeners, a and b subscribed.
        std::function<void(TestEvent&, Listener& a, Listener& b, Listener& c)> change;
        // The first raise passes 1 and the second passes 2, so the number in each entry tells
        // which raise it came from.
        Journal firstRaise, secondRaise;
    };
    const std::vector<Case> cases = {
        {"a unsubscribes itself",
         [](TestEvent& e, Listener& a, Listener&, Listener&) { e.Unsubscribe(&a, &Listener::OnValue); },
         {"a:1", "b:1"},
         {"b:2"}},
        {"a unsubscribes b",
         [](TestEvent& e, Listener&, Listener& b, Listener&) { e.Unsubscribe(&b, &Listener::OnValue); },
         {"a:1", "b:1"},
         {"a:2"}},
        {"a subscribes c",
         [](TestEvent& e, Listener&, Listener&, Listener& c) { e.Subscribe(&c, &Listener::OnValue); },
         {"a:1", "b:1"},
         {"a:2", "b:2", "c:2"}},
        {"a unsubscribes itself and subscribes again, so it moves to the end",
         [](TestEvent& e, Listener& a, Listener&, Listener&) {
             // The order matters. Unsubscribing takes away the latest match, so subscribing first
             // would only add an entry and remove it again, leaving a at the front.
             e.Unsubscribe(&a, &Listener::OnValue);
             e.Subscribe(&a, &Listener::OnValue);
         },
         {"a:1", "b:1"},
         {"b:2", "a:2"}},
    };
    for (const Case& c : cases) {
        Journal journal;
        // The event, journal and listeners are new for each case, so no subscription carries over
        // from the one before.
        TestEvent event;
        Listener a("a", journal), b("b", journal), third("c", journal);
        bool changed = false;
        a.duringCall = [&] {
            // Where a stays subscribed it is called in the second raise too. The flag keeps the
            // change to the first raise.
            if (changed) return;
            changed = true;
            c.change(event, a, b, third);
        };
        event.Subscribe(&a, &Listener::OnValue);
        event.Subscribe(&b, &Listener::OnValue);

        event.Raise(Args{1});
        EXPECT_EQ(journal, c.firstRaise) << c.what;
        journal.clear();
        event.Raise(Args{2});
        EXPECT_EQ(journal, c.secondRaise) << c.what;
    }
}

// The same object and handler may be subscribed more than once, and each subscription brings its
// own call. The list here is a, b, a and then a's other handler, four entries in all.
TEST(EventTest, UnsubscribeRemovesOnlyTheLatestMatchingSubscription) {
    Journal journal;
    TestEvent event;
    Listener a("a", journal), b("b", journal), stranger("s", journal);
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&b, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnOther);

    // Neither a handler the object never subscribed nor an object that never subscribed matches.
    event.Unsubscribe(&b, &Listener::OnOther);
    event.Unsubscribe(&stranger, &Listener::OnValue);
    // Both requests name a known half of a pair, b with a foreign handler and a known handler with
    // a stranger. Object and handler must match together, so all four entries remain.
    EXPECT_EQ(event.SubscriberCount(), 4u);

    event.Unsubscribe(&a, &Listener::OnValue);
    event.Raise(Args{1});
    // The third entry has gone, not the first. Had the earliest match been removed, the journal
    // would read b:1, a:1, a:other.
    EXPECT_EQ(journal, (Journal{"a:1", "b:1", "a:other"}));

    // Takes the one OnValue subscription that a has left, the first entry of the list.
    event.Unsubscribe(&a, &Listener::OnValue);
    event.Unsubscribe(&a, &Listener::OnValue);  // none left: changes nothing
    event.Unsubscribe(&a, &Listener::OnOther);
    event.Unsubscribe(&b, &Listener::OnValue);
    EXPECT_FALSE(event.HasSubscribers());
    journal.clear();
    event.Raise(Args{2});
    EXPECT_TRUE(journal.empty());
}

// The handler lives in a base class that does not start the object, so the object pointer must be
// adjusted on subscribing and on unsubscribing alike.
struct Padding {
    virtual ~Padding() = default;
    // Checked at the end of the test: a handler called with an unadjusted pointer would work on
    // this part of the object instead of on the vectors.
    int filler = 7;
};
struct Handlers {
    virtual ~Handlers() = default;
    void OnValue(const Args& args) { received.push_back(args.value); }
    void OnValueConst(const Args& args) const { receivedConst.push_back(args.value); }
    std::vector<int> received;
    // Mutable so that the const handler can record its call.
    mutable std::vector<int> receivedConst;
};
// The order of the bases is the point of the test. With Padding first, a pointer to Handlers
// differs from a pointer to the whole object.
struct Derived : Padding, Handlers {};

TEST(EventTest, BaseClassAndConstHandlersReachTheRightObjectAndUnsubscribe) {
    TestEvent event;
    Derived listener;
    // The object is a Derived while the handler is a member of Handlers, so the event has to
    // accept two different classes and convert the pointer between them.
    event.Subscribe(&listener, &Handlers::OnValue);
    event.Subscribe(&listener, &Handlers::OnValueConst);
    event.Raise(Args{5});
    event.Unsubscribe(&listener, &Handlers::OnValue);
    event.Unsubscribe(&listener, &Handlers::OnValueConst);
    // No handler is left by now. A 6 in either vector would mean that an unsubscribe had failed to
    // find its match.
    event.Raise(Args{6});

    EXPECT_EQ(listener.received, std::vector<int>{5});
    EXPECT_EQ(listener.receivedConst, std::vector<int>{5});
    EXPECT_EQ(listener.filler, 7);
    EXPECT_FALSE(event.HasSubscribers());
}

// --- The static channels --------------------------------------------------------------------------------

struct StaticListener {
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& args) {
        roomChanged.push_back(args.room);
    }
    void StaticEventHandler_OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& args) {
        roomEnemiesDefeated.push_back(args.room);
    }
    void StaticEventHandler_OnPointsScored(const PointsScoredArgs& args) {
        points.push_back(args.points);
        // Kept as a number because it is only compared with another address after the raise, never
        // followed.
        records.push_back(reinterpret_cast<uintptr_t>(&args));  // the record dies with the raise
    }
    void StaticEventHandler_OnScoreChanged(const ScoreChangedArgs& args) { scores.push_back(args); }
    void StaticEventHandler_OnMultiplier(const MultiplierArgs& args) {
        multipliers.push_back(args.multiplier);
    }

    // One list for each channel, so an argument delivered on the wrong channel would show up in
    // the wrong place.
    std::vector<Room*> roomChanged, roomEnemiesDefeated;
    std::vector<int> points;
    std::vector<uintptr_t> records;
    std::vector<ScoreChangedArgs> scores;
    std::vector<bool> multipliers;
};

TEST(StaticEventHandlerTest, EveryChannelDeliversItsArguments) {
    StaticListener l;
    using S = StaticListener;
    // Subscribed after the listener is declared, and so unsubscribed before it is destroyed, even
    // if an assertion ends the test early.
    ScopedSubscription s1(StaticEventHandler::OnRoomChanged, &l, &S::StaticEventHandler_OnRoomChanged);
    ScopedSubscription s2(StaticEventHandler::OnRoomEnemiesDefeated, &l,
                          &S::StaticEventHandler_OnRoomEnemiesDefeated);
    ScopedSubscription s3(StaticEventHandler::OnPointsScored, &l, &S::StaticEventHandler_OnPointsScored);
    ScopedSubscription s4(StaticEventHandler::OnScoreChanged, &l, &S::StaticEventHandler_OnScoreChanged);
    ScopedSubscription s5(StaticEventHandler::OnMultiplier, &l, &S::StaticEventHandler_OnMultiplier);

    // Room is only ever passed along, so any distinct addresses do.
    alignas(8) char roomA = 0, roomB = 0;
    // These must never be followed, as there is no Room behind them. Two different addresses are
    // used so that a mix-up between the two room channels would be noticed.
    Room* first = reinterpret_cast<Room*>(&roomA);
    Room* second = reinterpret_cast<Room*>(&roomB);
    StaticEventHandler::CallRoomChangedEvent(first);
    StaticEventHandler::CallRoomEnemiesDefeatedEvent(second);
    StaticEventHandler::CallPointsScoredEvent(150);
    const int64_t bigScore = int64_t(1) << 40;  // well past the 32-bit range
    StaticEventHandler::CallScoreChangedEvent(bigScore + 3, 30);
    StaticEventHandler::CallMultiplierEvent(true);
    StaticEventHandler::CallMultiplierEvent(false);

    EXPECT_EQ(l.roomChanged, std::vector<Room*>{first});
    EXPECT_EQ(l.roomEnemiesDefeated, std::vector<Room*>{second});
    EXPECT_EQ(l.points, std::vector<int>{150});
    ASSERT_EQ(l.scores.size(), 1u);
    // 2 to the power of 40 is 1099511627776, plus 3. Cut down to 32 bits, the score would arrive
    // as just 3.
    EXPECT_EQ(l.scores[0].score, 1099511627779);
    EXPECT_EQ(l.scores[0].multiplier, 30);
    // Both values are sent, so a channel that passed on a constant would fail.
    EXPECT_EQ(l.multipliers, (std::vector<bool>{true, false}));
}

TEST(StaticEventHandlerTest, SubscribersAreCalledInOrderWithOneSharedRecord) {
    StaticListener first, second;
    {
        ScopedSubscription a(StaticEventHandler::OnPointsScored, &first,
                             &StaticListener::StaticEventHandler_OnPointsScored);
        ScopedSubscription b(StaticEventHandler::OnPointsScored, &second,
                             &StaticListener::StaticEventHandler_OnPointsScored);
        // Raised inside the inner scope, which ends both subscriptions before the checks. That
        // lets the last check confirm that the channel is empty again.
        StaticEventHandler::CallPointsScoredEvent(40);
    }
    ASSERT_EQ(first.records.size(), 1u);
    ASSERT_EQ(second.records.size(), 1u);
    // Equal addresses mean that both subscribers were handed the very same record, not a copy
    // each.
    EXPECT_EQ(first.records[0], second.records[0]);
    EXPECT_EQ(second.points, std::vector<int>{40});
    EXPECT_FALSE(StaticEventHandler::OnPointsScored.HasSubscribers());
}

// --- The entity channels -------------------------------------------------------------------------------

class EntityEventTest : public test::WorldTest {};

// The name a component is looked up by and the name it reports for itself have to agree, so both
// are compared with the same string.
TEST_F(EntityEventTest, EveryComponentRegistersUnderItsClassName) {
    Entity* e = world.CreateEntity("Player");
    for (const char* name :
         {"MovementByVelocityEvent", "MovementToPositionEvent", "IdleEvent", "AimWeaponEvent",
          "FireWeaponEvent", "ReloadWeaponEvent", "WeaponFiredEvent", "WeaponReloadedEvent",
          "SetActiveWeaponEvent", "HealthEvent", "DestroyedEvent"}) {
        const ComponentInfo* info = ComponentRegistry::Instance().Find(name);
        // Stops the test here, because the next line goes through the pointer.
        ASSERT_NE(info, nullptr) << name;
        Component* c = e->AddComponent(info->create());
        EXPECT_EQ(c->TypeName(), name);
    }
}

// Keeps the raising component and a copy of the record of each call.
struct EntityListener {
    // The two lists run in parallel: the sender and the record at one index belong to the same
    // call. The record is copied because the one passed in need not outlive the raise.
    template <class Sender, class Record>
    struct Calls {
        std::vector<Sender*> senders;
        std::vector<Record> records;
        void Add(Sender& s, const Record& r) {
            senders.push_back(&s);
            records.push_back(r);
        }
    };
    Calls<MovementByVelocityEvent, MovementByVelocityArgs> velocity;
    Calls<MovementToPositionEvent, MovementToPositionArgs> toPosition;
    // This event carries no arguments, so the sender is all there is to keep.
    std::vector<IdleEvent*> idle;
    Calls<AimWeaponEvent, AimWeaponEventArgs> aim;
    Calls<FireWeaponEvent, FireWeaponEventArgs> fire;
    Calls<ReloadWeaponEvent, ReloadWeaponEventArgs> reload;
    Calls<WeaponFiredEvent, WeaponFiredEventArgs> fired;
    Calls<WeaponReloadedEvent, WeaponReloadedEventArgs> reloaded;
    Calls<SetActiveWeaponEvent, SetActiveWeaponEventArgs> setActive;
    Calls<HealthEvent, HealthEventArgs> health;
    Calls<DestroyedEvent, DestroyedEventArgs> destroyed;

    void OnVelocity(MovementByVelocityEvent& s, const MovementByVelocityArgs& a) { velocity.Add(s, a); }
    void OnToPosition(MovementToPositionEvent& s, const MovementToPositionArgs& a) { toPosition.Add(s, a); }
    void OnIdle(IdleEvent& s) { idle.push_back(&s); }
    void OnAim(AimWeaponEvent& s, const AimWeaponEventArgs& a) { aim.Add(s, a); }
    void OnFire(FireWeaponEvent& s, const FireWeaponEventArgs& a) { fire.Add(s, a); }
    void OnReload(ReloadWeaponEvent& s, const ReloadWeaponEventArgs& a) { reload.Add(s, a); }
    void OnFired(WeaponFiredEvent& s, const WeaponFiredEventArgs& a) { fired.Add(s, a); }
    void OnReloaded(WeaponReloadedEvent& s, const WeaponReloadedEventArgs& a) { reloaded.Add(s, a); }
    void OnSetActive(SetActiveWeaponEvent& s, const SetActiveWeaponEventArgs& a) { setActive.Add(s, a); }
    void OnHealth(HealthEvent& s, const HealthEventArgs& a) { health.Add(s, a); }
    void OnDestroyed(DestroyedEvent& s, const DestroyedEventArgs& a) { destroyed.Add(s, a); }
};

// Every component is raised once and must reach its own list once, with itself as the sender.
// Raising them all on one entity would also reveal a channel wired to the wrong component.
TEST_F(EntityEventTest, EveryComponentPassesItselfAndItsArguments) {
    Entity* e = world.CreateEntity("Player");
    auto* velocity = e->AddComponent<MovementByVelocityEvent>();
    auto* toPosition = e->AddComponent<MovementToPositionEvent>();
    auto* idle = e->AddComponent<IdleEvent>();
    auto* aim = e->AddComponent<AimWeaponEvent>();
    auto* fire = e->AddComponent<FireWeaponEvent>();
    auto* reload = e->AddComponent<ReloadWeaponEvent>();
    auto* fired = e->AddComponent<WeaponFiredEvent>();
    auto* reloaded = e->AddComponent<WeaponReloadedEvent>();
    auto* setActive = e->AddComponent<SetActiveWeaponEvent>();
    auto* health = e->AddComponent<HealthEvent>();
    auto* destroyed = e->AddComponent<DestroyedEvent>();

    EntityListener l;
    velocity->OnMovementByVelocity.Subscribe(&l, &EntityListener::OnVelocity);
    toPosition->OnMovementToPosition.Subscribe(&l, &EntityListener::OnToPosition);
    idle->OnIdle.Subscribe(&l, &EntityListener::OnIdle);
    aim->OnWeaponAim.Subscribe(&l, &EntityListener::OnAim);
    fire->OnFireWeapon.Subscribe(&l, &EntityListener::OnFire);
    reload->OnReloadWeapon.Subscribe(&l, &EntityListener::OnReload);
    fired->OnWeaponFired.Subscribe(&l, &EntityListener::OnFired);
    reloaded->OnWeaponReloaded.Subscribe(&l, &EntityListener::OnReloaded);
    setActive->OnSetActiveWeapon.Subscribe(&l, &EntityListener::OnSetActive);
    health->OnHealthChanged.Subscribe(&l, &EntityListener::OnHealth);
    destroyed->OnDestroyed.Subscribe(&l, &EntityListener::OnDestroyed);

    // Weapons are only passed along, so distinct addresses stand in for them.
    alignas(8) char w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    // Each of the four channels that carry a weapon gets a different address, so one channel's
    // weapon cannot pass for another's.
    Weapon* pistol = reinterpret_cast<Weapon*>(&w1);
    Weapon* rifle = reinterpret_cast<Weapon*>(&w2);
    Weapon* shotgun = reinterpret_cast<Weapon*>(&w3);
    Weapon* launcher = reinterpret_cast<Weapon*>(&w4);

    velocity->CallMovementByVelocityEvent({0.6f, 0.8f}, 8.5f);
    // The position to move to comes first and the current one second. They differ, so swapped
    // arguments would be caught.
    toPosition->CallMovementToPositionEvent({4, 5, 0}, {1, 2, 0}, 12.f, {-1, 0}, true);
    idle->CallIdleEvent();
    aim->CallAimWeaponEvent(AimDirection::UpLeft, 135.f, 131.f, {-2, 2, 0});
    // Values of the same type sit side by side here, so they are kept apart: true and false for
    // the two flags, -90 and -88 for the two angles.
    fire->CallFireWeaponEvent(true, false, AimDirection::Down, -90.f, -88.f, {0, -3, 0});
    reload->CallReloadWeaponEvent(pistol, 25);
    fired->CallWeaponFiredEvent(rifle);
    reloaded->CallWeaponReloadedEvent(shotgun);
    setActive->CallSetActiveWeaponEvent(launcher);
    health->CallHealthChangedEvent(15.f / 20.f, 15, 5);
    destroyed->CallDestroyedEvent(false, 20);

    // The count is asserted before the first element is read, since an undelivered event would
    // leave the list empty. The same guard stands before each record below.
    ASSERT_EQ(l.velocity.records.size(), 1u);
    EXPECT_EQ(l.velocity.senders[0], velocity);
    EXPECT_EQ(l.velocity.records[0].moveDirection, Vector2(0.6f, 0.8f));
    EXPECT_EQ(l.velocity.records[0].moveSpeed, 8.5f);

    ASSERT_EQ(l.toPosition.records.size(), 1u);
    const MovementToPositionArgs& move = l.toPosition.records[0];
    EXPECT_EQ(l.toPosition.senders[0], toPosition);
    EXPECT_EQ(move.movePosition, Vector3(4, 5, 0));
    EXPECT_EQ(move.currentPosition, Vector3(1, 2, 0));
    EXPECT_EQ(move.moveSpeed, 12.f);
    EXPECT_EQ(move.moveDirection, Vector2(-1, 0));
    EXPECT_TRUE(move.isRolling);

    // Comparing the whole list checks the number of calls and the sender in one go.
    EXPECT_EQ(l.idle, std::vector<IdleEvent*>{idle});

    ASSERT_EQ(l.aim.records.size(), 1u);
    const AimWeaponEventArgs& aimed = l.aim.records[0];
    EXPECT_EQ(l.aim.senders[0], aim);
    EXPECT_EQ(aimed.aimDirection, AimDirection::UpLeft);
    EXPECT_EQ(aimed.aimAngle, 135.f);
    EXPECT_EQ(aimed.weaponAimAngle, 131.f);
    EXPECT_EQ(aimed.weaponAimDirectionVector, Vector3(-2, 2, 0));

    ASSERT_EQ(l.fire.records.size(), 1u);
    const FireWeaponEventArgs& shot = l.fire.records[0];
    EXPECT_EQ(l.fire.senders[0], fire);
    EXPECT_TRUE(shot.fire);
    EXPECT_FALSE(shot.firePreviousFrame);
    EXPECT_EQ(shot.aimDirection, AimDirection::Down);
    EXPECT_EQ(shot.aimAngle, -90.f);
    EXPECT_EQ(shot.weaponAimAngle, -88.f);
    EXPECT_EQ(shot.weaponAimDirectionVector, Vector3(0, -3, 0));

    ASSERT_EQ(l.reload.records.size(), 1u);
    EXPECT_EQ(l.reload.senders[0], reload);
    EXPECT_EQ(l.reload.records[0].weapon, pistol);
    EXPECT_EQ(l.reload.records[0].topUpAmmoPercent, 25);

    ASSERT_EQ(l.fired.records.size(), 1u);
    EXPECT_EQ(l.fired.senders[0], fired);
    EXPECT_EQ(l.fired.records[0].weapon, rifle);
    ASSERT_EQ(l.reloaded.records.size(), 1u);
    EXPECT_EQ(l.reloaded.senders[0], reloaded);
    EXPECT_EQ(l.reloaded.records[0].weapon, shotgun);
    ASSERT_EQ(l.setActive.records.size(), 1u);
    EXPECT_EQ(l.setActive.senders[0], setActive);
    EXPECT_EQ(l.setActive.records[0].weapon, launcher);

    ASSERT_EQ(l.health.records.size(), 1u);
    EXPECT_EQ(l.health.senders[0], health);
    // 15/20 is exactly 0.75 in binary, so no tolerance is needed.
    EXPECT_EQ(l.health.records[0].healthPercent, 0.75f);
    EXPECT_EQ(l.health.records[0].healthAmount, 15);
    EXPECT_EQ(l.health.records[0].damageAmount, 5);

    ASSERT_EQ(l.destroyed.records.size(), 1u);
    EXPECT_EQ(l.destroyed.senders[0], destroyed);
    EXPECT_FALSE(l.destroyed.records[0].playerDied);
    EXPECT_EQ(l.destroyed.records[0].points, 20);
}

// Like the enemy spawner: its handler of an enemy's destruction scores points on the static channel and
// stops listening to that enemy, all while the destruction is still being announced.
class SpawnerLike {
public:
    explicit SpawnerLike(Journal& journal) : journal_(journal) {}
    void Enemy_OnDestroyed(DestroyedEvent& sender, const DestroyedEventArgs& args) {
        journal_.push_back("spawner");
        // Safe to do in the middle of the raise, which goes on with the list it started with: the
        // subscriber after this one is still called.
        sender.OnDestroyed.Unsubscribe(this, &SpawnerLike::Enemy_OnDestroyed);
        // Returns only when all the points subscribers have run, so their entries fall between the
        // two that this handler writes.
        StaticEventHandler::CallPointsScoredEvent(args.points);
        journal_.push_back("spawner done");
    }

private:
    Journal& journal_;
};
// Listens to the points and to the enemy alike, so one journal shows the nested call and the turn
// of the next subscriber side by side.
class ManagerLike {
public:
    explicit ManagerLike(Journal& journal) : journal_(journal) {}
    void StaticEventHandler_OnPointsScored(const PointsScoredArgs& args) {
        journal_.push_back("points " + std::to_string(args.points));
    }
    void Enemy_OnDestroyed(DestroyedEvent&, const DestroyedEventArgs&) { journal_.push_back("second"); }

private:
    Journal& journal_;
};

TEST_F(EntityEventTest, NestedRaisesRunToCompletionBeforeTheNextSubscriber) {
    Journal journal;
    auto* enemy = world.CreateEntity("Enemy")->AddComponent<DestroyedEvent>();
    SpawnerLike spawner(journal);
    ManagerLike manager(journal);
    // Only this subscription is on a static channel and needs the scope to end it. The two below
    // are on the enemy's own event.
    ScopedSubscription points(StaticEventHandler::OnPointsScored, &manager,
                              &ManagerLike::StaticEventHandler_OnPointsScored);
    // The spawner has to come first: the test is about what happens between its call and the
    // manager's.
    enemy->OnDestroyed.Subscribe(&spawner, &SpawnerLike::Enemy_OnDestroyed);
    enemy->OnDestroyed.Subscribe(&manager, &ManagerLike::Enemy_OnDestroyed);

    enemy->CallDestroyedEvent(false, 20);
    EXPECT_EQ(journal, (Journal{"spawner", "points 20", "spawner done", "second"}));

    journal.clear();
    enemy->CallDestroyedEvent(false, 20);
    // The spawner removed itself in the first raise, so this one scores no points either, and only
    // the manager's own handler runs.
    EXPECT_EQ(journal, Journal{"second"});
}

TEST(EventTest, ARaiseOfTheSameEventFromInsideAHandlerCompletesFirst) {
    Journal journal;
    TestEvent event;
    Listener a("a", journal), b("b", journal);
    a.duringCall = [&] {
        // Keeps the raise from recurring without end. The journal holds one entry only just after
        // a:1 is written; in the nested call it already holds two, so no third raise begins.
        if (journal.size() == 1) event.Raise(Args{2});
    };
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&b, &Listener::OnValue);
    event.Raise(Args{1});
    // The raise of 1 calls a, whose step raises 2 and so calls a and b; only then does the first
    // raise go on to b. As a result b sees the newer value before the older one, so a handler
    // cannot take the last value it received to be the latest one raised.
    EXPECT_EQ(journal, (Journal{"a:1", "a:2", "b:2", "b:1"}));
}

}  // namespace
}  // namespace mh
