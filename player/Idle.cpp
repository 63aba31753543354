/*
 * Zeroes the velocity of the entity's Rigidbody2D whenever its idle event fires, listening from
 * OnEnable until OnDisable.
 */
#include "player/Idle.h"

#include "core/IdleEvent.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"

namespace mh {

void Idle::OnCreate() {
    rigidBody2D_ = GetComponent<Rigidbody2D>();
    idleEvent_ = GetComponent<IdleEvent>();
}

void Idle::OnEnable() {
    if (idleEvent_) idleEvent_->OnIdle.Subscribe(this, &Idle::IdleEvent_OnIdle);
}

void Idle::OnDisable() {
    if (idleEvent_) idleEvent_->OnIdle.Unsubscribe(this, &Idle::IdleEvent_OnIdle);
}

void Idle::IdleEvent_OnIdle(IdleEvent& /*event*/) {
    // The body is optional; without one the request has no effect.
    if (rigidBody2D_) rigidBody2D_->SetVelocity({0, 0});
}

}  // namespace mh
