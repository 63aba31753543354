#pragma once
// One event channel: an ordered list of subscribers, each a member function bound to an object.
//
//   Event<HealthEvent&, const HealthEventArgs&> OnHealthChanged;
//   OnHealthChanged.Subscribe(this, &HealthUI::HealthEvent_OnHealthChanged);    // in OnEnable
//   OnHealthChanged.Unsubscribe(this, &HealthUI::HealthEvent_OnHealthChanged);  // in OnDisable
//
// The list is copy-on-write: every subscription change builds a new list and swaps it in, and a raise
// holds on to the list it read at its start. So a handler may subscribe or unsubscribe anything (itself
// included) or raise further events while a raise is in progress; the changes apply from the next raise
// on, and nested raises run to completion before the outer one moves to its next subscriber.
//
// Raising never touches the heap: reading the list only bumps a reference count, and the raise operations
// build their argument record on the stack, after finding that someone listens. Subscribing allocates,
// which is fine: components subscribe when enabled, not every frame.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace mh {

template <class... Params>
class Event {
    struct Subscriber;
    using List = std::vector<Subscriber>;

public:
    // The subscriber list as one raise sees it.
    class Snapshot {
    public:
        explicit operator bool() const { return list_ != nullptr; }
        bool empty() const { return list_ == nullptr; }
        // Calls every subscriber of the snapshot in subscription order.
        void Call(Params... args) const {
            if (!list_) return;
            for (const Subscriber& s : *list_)
                s.ops->invoke(s.object, s.handler, args...);
        }

    private:
        friend class Event;
        explicit Snapshot(std::shared_ptr<const List> list) : list_(std::move(list)) {}
        std::shared_ptr<const List> list_;
    };

    constexpr Event() = default;
    // Subscribers belong to one particular channel; a copy would quietly split them.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Appends the handler. Subscribing the same handler twice means it is called twice.
    template <class Owner, class C>
    void Subscribe(Owner* object, void (C::*handler)(Params...)) {
        Add(Bind<C>(object, handler));
    }
    template <class Owner, class C>
    void Subscribe(Owner* object, void (C::*handler)(Params...) const) {
        Add(Bind<C>(object, handler));
    }

    // Removes the latest subscription of this handler on this object; nothing if there is none.
    template <class Owner, class C>
    void Unsubscribe(Owner* object, void (C::*handler)(Params...)) {
        Remove(Bind<C>(object, handler));
    }
    template <class Owner, class C>
    void Unsubscribe(Owner* object, void (C::*handler)(Params...) const) {
        Remove(Bind<C>(object, handler));
    }

    // Reads the list once. Raise operations check the snapshot before building their record, so a raise
    // nobody listens to builds nothing.
    Snapshot Read() const { return Snapshot(list_); }

    // For arguments that already exist.
    void Raise(Params... args) const { Read().Call(args...); }

    bool HasSubscribers() const { return list_ != nullptr; }
    size_t SubscriberCount() const { return list_ ? list_->size() : 0; }

private:
    // Room for any member function pointer of a class without virtual bases on the usual ABIs.
    struct HandlerBytes {
        unsigned char bytes[2 * sizeof(void*)];
    };
    struct Ops {
        void (*invoke)(void* object, const HandlerBytes& handler, Params... args);
        bool (*same)(const HandlerBytes& a, const HandlerBytes& b);
    };
    struct Subscriber {
        void* object;
        const Ops* ops;
        HandlerBytes handler;

        bool Matches(const Subscriber& other) const {
            return object == other.object && ops == other.ops && ops->same(handler, other.handler);
        }
    };

    template <class Fn>
    static Fn Unpack(const HandlerBytes& bytes) {
        Fn fn;
        std::memcpy(&fn, bytes.bytes, sizeof(Fn));
        return fn;
    }
    template <class C, class Fn>
    static void Invoke(void* object, const HandlerBytes& handler, Params... args) {
        (static_cast<C*>(object)->*Unpack<Fn>(handler))(args...);
    }
    template <class Fn>
    static bool Same(const HandlerBytes& a, const HandlerBytes& b) {
        return Unpack<Fn>(a) == Unpack<Fn>(b);
    }
    // One table per (class, handler type): equal tables mean the stored bytes hold the same type, so they
    // can be compared as member pointers rather than as raw bytes.
    template <class C, class Fn>
    static constexpr Ops kOps{&Invoke<C, Fn>, &Same<Fn>};

    template <class C, class Owner, class Fn>
    static Subscriber Bind(Owner* object, Fn handler) {
        static_assert(std::is_convertible_v<Owner*, C*>,
                      "the handler must be a member of the object's class");
        static_assert(sizeof(Fn) <= sizeof(HandlerBytes) && std::is_trivially_copyable_v<Fn>);
        assert(object && handler);
        // Stored as the handler's own class, so subscribing through a derived pointer and unsubscribing
        // through the same one find each other even when the base sits at an offset.
        Subscriber s{static_cast<void*>(static_cast<C*>(object)), &kOps<C, Fn>, {}};
        std::memcpy(s.handler.bytes, &handler, sizeof(Fn));
        return s;
    }

    void Add(const Subscriber& subscriber) {
        auto next = std::make_shared<List>();
        next->reserve(SubscriberCount() + 1);
        if (list_) next->assign(list_->begin(), list_->end());
        next->push_back(subscriber);
        list_ = std::move(next);
    }

    void Remove(const Subscriber& subscriber) {
        if (!list_) return;
        const List& current = *list_;
        size_t i = current.size();
        while (i > 0 && !current[i - 1].Matches(subscriber))
            --i;
        if (i == 0) return;
        if (current.size() == 1) {
            list_ = nullptr;
            return;
        }
        auto next = std::make_shared<List>();
        next->reserve(current.size() - 1);
        for (size_t j = 0; j < current.size(); ++j)
            if (j != i - 1) next->push_back(current[j]);
        list_ = std::move(next);
    }

    // Null while nobody listens, so the common "no subscriber" raise is one pointer test.
    std::shared_ptr<const List> list_;
};

}  // namespace mh
