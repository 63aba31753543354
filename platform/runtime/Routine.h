#pragma once
// Timed routines: work that spreads over frames, written as C++20 coroutines.
//
//   Routine Fade(Sprite* sprite, float seconds) {
//       for (float t = 0; t < seconds; t += Time::DeltaTime()) {
//           sprite->SetAlpha(t / seconds);
//           co_await NextFrame{};
//       }
//       co_await WaitSeconds{0.5f};
//       co_await Other();  // runs Other to its end, then carries on
//   }
//   handle_ = StartRoutine(Fade(sprite_, 1));
//
// A routine belongs to the component that started it and is resumed by the world's scheduler:
// WaitSeconds counts scaled time (a time scale of 0 holds it), NextFrame resumes after the next frame's
// Update calls, NextPhysicsStep after the next physics step. Routines stop when their entity is
// deactivated or destroyed, or when their component stops them; a routine that stops itself runs on to
// its next wait and no further.
//
// Write routines as member functions or free functions that take what they use as parameters. A
// coroutine lambda keeps its captures in the lambda object, which is gone long before the routine is.

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/runtime/Coroutine.h"

namespace mh {

class Component;
class Scheduler;

// Identifies one started routine. Stays safe to stop after the routine has ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, Seconds, Frame, PhysicsStep };

// The shared state of one started routine and every routine it is awaiting.
struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    Scheduler* scheduler = nullptr;
    std::coroutine_handle<> top;   // the started routine; destroying it destroys the awaited ones too
    std::coroutine_handle<> leaf;  // the innermost routine, the one to resume
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;     // scaled time at which a Seconds wait ends
    uint64_t wakeFrame = 0;  // frame from which a Frame wait may end
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // co_await of a routine inside another: runs it (from its start) to its end.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& p = handle_.promise();
        p.state = parent.promise().state;
        p.continuation = parent;
        p.state->leaf = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

    // Hands the coroutine to the scheduler (used by Scheduler::Start).
    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return bool(handle_); }

private:
    Handle handle_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace mh
