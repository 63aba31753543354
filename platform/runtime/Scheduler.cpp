/*
 * Drives coroutines and delayed calls from ResumePhysics and ResumeFrame. Start runs a routine to
 * its first wait; the wait's await_suspend records in the shared RoutineState what it waits for
 * and which coroutine is innermost, and a later pass that finds the wait over calls Resume on that
 * leaf. Outside Clear, ended entries are at first only marked, and Compact erases them once
 * resumeDepth_ is back to 0, so loops further up the stack keep valid indices and references.
 */
#include "platform/runtime/Scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Log.h"

namespace mh {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // Returning the awaiting coroutine transfers control straight to it. After a stop request the
    // chain ends here instead, and the no-op handle gives control back to Resume, which then calls
    // Finish.
    if (p.continuation && p.state && !p.state->stopRequested) {
        p.state->leaf = p.continuation;
        return p.continuation;
    }
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // Game code does not throw; if something below it does, the routine ends rather than the program.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A timed routine stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("A timed routine stopped on an unknown exception");
    }
    // Keeps FinalAwaiter from carrying on in an awaiting routine, so the exception ends the whole
    // chain.
    if (state) state->stopRequested = true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Seconds;
    s->wakeTime = s->scheduler->now + double(seconds);
    // Even a wait of 0 seconds lasts until the next frame, since ResumeFrame checks wakeFrame as
    // well as wakeTime.
    s->wakeFrame = s->scheduler->frame + 1;
    s->leaf = h;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Frame;
    s->wakeFrame = s->scheduler->frame + 1;
    s->leaf = h;
}

void NextPhysicsStep::await_suspend(Routine::Handle h) const noexcept {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::PhysicsStep;
    // Here wakeFrame holds a physics step number, not a frame. ResumePhysics counts up before it
    // compares, so a wait begun after step 7 ends in step 8.
    s->wakeFrame = s->scheduler->physicsSteps_ + 1;
    s->leaf = h;
}

Scheduler::~Scheduler() {
    for (auto& s : routines_)
        if (s->top) s->top.destroy();
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    auto h = routine.Release();
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->owner = owner;
    state->scheduler = this;
    state->top = h;
    state->leaf = h;
    // Must be set before Resume, because the first wait reaches the scheduler through it.
    h.promise().state = state.get();
    RoutineState& ref = *state;
    const uint64_t id = ref.id;
    routines_.push_back(std::move(state));
    Resume(ref);  // may finish and drop the state
    return {id};
}

void Scheduler::Resume(RoutineState& state) {
    ++resumeDepth_;
    state.running = true;
    state.wait = WaitKind::None;
    state.leaf.resume();
    state.running = false;
    if (state.done || state.stopRequested) Finish(state);
    if (--resumeDepth_ == 0) Compact();
}

void Scheduler::Finish(RoutineState& state) {
    if (state.top) {
        state.top.destroy();
        state.top = {};
        state.leaf = {};
    }
    state.done = true;
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& s : routines_) {
        if (s->id != handle.id || s->done) continue;
        if (s->running) {
            s->stopRequested = true;  // destroyed once it next suspends
        } else {
            Finish(*s);
        }
        break;
    }
    if (resumeDepth_ == 0) Compact();
}

void Scheduler::StopAll(const Component* owner) {
    // Every component switched off comes here, mostly owning nothing: the lists are compacted only when
    // something finished (what finished elsewhere goes at the next compaction).
    bool finished = false;
    for (auto& s : routines_) {
        if (s->owner != owner || s->done) continue;
        if (s->running) {
            s->stopRequested = true;
        } else {
            Finish(*s);
            finished = true;
        }
    }
    if (finished && resumeDepth_ == 0) Compact();
}

void Scheduler::Clear() {
    for (size_t i = 0; i < routines_.size(); ++i)  // a freed frame's locals may start another
        if (!routines_[i]->running) Finish(*routines_[i]);
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
    invokes_.clear();
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    for (auto& s : routines_)
        if (s->id == handle.id) return !s->done && !s->stopRequested;
    return false;
}

size_t Scheduler::RunningCount() const {
    return size_t(std::count_if(routines_.begin(), routines_.end(),
                                [](auto& s) { return !s->done && !s->stopRequested; }));
}

void Scheduler::Compact() {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void Scheduler::ResumePhysics() {
    ++physicsSteps_;
    ++resumeDepth_;
    // Routines started during the pass lie beyond count and are left for a later one; the loop
    // uses indices because the vector may grow.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (s.done || s.running || s.wait != WaitKind::PhysicsStep || s.wakeFrame > physicsSteps_) continue;
        Resume(s);
    }
    if (--resumeDepth_ == 0) Compact();
}

void Scheduler::ResumeFrame() {
    ++resumeDepth_;
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (s.done || s.running || s.wakeFrame > frame) continue;
        if (s.wait == WaitKind::Frame || (s.wait == WaitKind::Seconds && now >= s.wakeTime)) Resume(s);
    }
    // Counted after the routines have run: a due call added by one of them runs in this pass,
    // while one added by a delayed call waits for the next.
    size_t invokeCount = invokes_.size();
    for (size_t i = 0; i < invokeCount; ++i) {
        if (invokes_[i].cancelled || invokes_[i].dueTime > now) continue;
        // Destroyed in this frame: gone for the game already, even though the memory stays until its end.
        if (invokes_[i].owner->IsDestroyRequested()) continue;
        // Moved out because fn may call Invoke, which can reallocate invokes_ and move the stored
        // function while it runs.
        std::function<void()> fn = std::move(invokes_[i].fn);
        if (invokes_[i].repeat > 0) {
            // Steps from the old due time, not from now, so lateness does not add up: due at 2.0
            // with repeat 0.5 and run at 2.1, it is next due at 2.5. An entry that is several
            // repeats late still gets one call per pass.
            invokes_[i].dueTime += invokes_[i].repeat;
        } else {
            invokes_[i].cancelled = true;
        }
        fn();
        // The call may have appended entries (so re-index) or cancelled its own.
        if (!invokes_[i].cancelled) invokes_[i].fn = std::move(fn);
    }
    if (--resumeDepth_ == 0) Compact();
}

void Scheduler::Invoke(Component* owner, std::function<void()> fn, double delaySeconds,
                       double repeatSeconds) {
    invokes_.push_back({owner, std::move(fn), now + std::max(0.0, delaySeconds), repeatSeconds});
}

void Scheduler::CancelInvokes(const Component* owner) {
    // Only marked, so a delayed call may cancel its owner's entries, its own included, while
    // ResumeFrame is looping over them.
    for (auto& e : invokes_)
        if (e.owner == owner) e.cancelled = true;
    if (resumeDepth_ == 0) Compact();
}

bool Scheduler::HasInvokes(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [owner](const InvokeEntry& e) { return e.owner == owner && !e.cancelled; });
}

}  // namespace mh
