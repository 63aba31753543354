#pragma once
// A behaviour attached to an entity. The runtime calls the hooks below at fixed moments; all game decisions
// are taken inside them, on the main thread. A hook may create, activate, deactivate and destroy entities:
// creation takes effect at once, destruction at the end of the frame.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Entity;
class Transform;
class World;
class FieldVisitor;
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Entity& entity() const { return *entity_; }
    Transform& transform() const;
    World& world() const;
    // The entity's name; components have none of their own.
    const std::string& name() const;
    // The name this component class registered under ("" if it never registered).
    std::string_view TypeName() const;

    bool enabled() const { return enabled_; }
    // Disabling runs OnDisable (if the entity is active) and stops Update; routines keep running.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // --- Lifecycle hooks, in the order they first run -------------------------------------------------
    // Once, right after the component and all its siblings from the same template exist and have their
    // authored fields. Find sibling components here.
    virtual void OnCreate() {}
    // Each time the component becomes enabled in an active entity. Subscribe to channels here.
    virtual void OnEnable() {}
    // Once, before the first frame (or physics step) in which the component is enabled.
    virtual void Start() {}
    // Every frame, with Time::DeltaTime() of scaled time. Never read the wall clock: that breaks pause.
    virtual void Update() {}
    // Every physics step (Time::FixedDeltaTime()), before the step itself.
    virtual void FixedUpdate() {}
    // Every frame after all Update calls and routine resumptions (cameras follow here).
    virtual void LateUpdate() {}
    // Physics calls, made after the step that found the contact; both entities' components are called.
    virtual void OnTriggerEnter(Collider2D& /*other*/) {}
    virtual void OnTriggerStay(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay(const Collision2D& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Each time the component stops being enabled in an active entity (also just before destruction).
    // Unsubscribe here.
    virtual void OnDisable() {}
    // Once, at the end of the frame in which the component or its entity was destroyed.
    virtual void OnDestroy() {}

    // Authored fields: loading a template or scene visits these by name.
    virtual void Fields(FieldVisitor& /*visitor*/) {}

    // --- Timed routines ---------------------------------------------------------------------------------
    // Runs the routine at once up to its first wait. It stops when the entity is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    // Stopping a handle whose routine ended (or was never started) does nothing.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // --- Delayed and repeating calls -----------------------------------------------------------------
    // Calls fn after delaySeconds of scaled time. The call is dropped if the component is destroyed first.
    void Invoke(std::function<void()> fn, float delaySeconds);
    // Calls the registered operation of this component's class by name (see ComponentRegistry).
    void Invoke(std::string_view operation, float delaySeconds);
    // Calls fn after delaySeconds, then every repeatSeconds.
    void InvokeRepeating(std::function<void()> fn, float delaySeconds, float repeatSeconds);
    void InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    bool IsInvoking() const;

    // Finds components on the same entity (shortcuts for entity().GetComponent<T>() and friends).
    template <class T>
    T* GetComponent() const;

private:
    friend class World;
    friend class Entity;
    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;      // OnCreate has run
    bool live_ = false;         // OnEnable has run without a matching OnDisable
    bool started_ = false;      // Start has run
    bool startQueued_ = false;  // waiting in the world's start list
    bool destroyed_ = false;    // OnDestroy has run
};

}  // namespace mh

// Component::GetComponent is defined in Entity.h, which includes this file.
