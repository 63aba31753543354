#pragma once
// Runs the world's timed routines and delayed calls. The world drives it at two points of every frame:
// ResumePhysics after each physics step and ResumeFrame after the Update calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Routine.h"

namespace mh {

class Component;

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait, then keeps it until it ends or is stopped.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    // Frees every routine and forgets every delayed call (the world's teardown).
    void Clear();
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    // A call whose owner has been asked to be destroyed is dropped.
    void Invoke(Component* owner, std::function<void()> fn, double delaySeconds, double repeatSeconds);
    void CancelInvokes(const Component* owner);
    bool HasInvokes(const Component* owner) const;

    // Resumes routines waiting for a physics step.
    void ResumePhysics();
    // Resumes routines whose frame or seconds wait is over, then runs due delayed calls.
    void ResumeFrame();

    // Scaled time and frame number, as the waits see them; set by the world each frame.
    double now = 0;
    uint64_t frame = 0;

private:
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();

    struct InvokeEntry {
        Component* owner;
        std::function<void()> fn;
        double dueTime;
        double repeat;  // <= 0: once
        bool cancelled = false;
    };

    friend struct NextPhysicsStep;
    uint64_t physicsSteps_ = 0;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::vector<InvokeEntry> invokes_;
    uint64_t nextId_ = 1;
    int resumeDepth_ = 0;
};

}  // namespace mh
