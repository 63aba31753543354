/*
 * Sets the velocity of the entity's Rigidbody2D from each velocity request. OnCreate looks up the
 * body and the event, and the subscription lasts from OnEnable to OnDisable. Disabling stops new
 * requests from arriving but does not reset the velocity already set.
 */
#include "player/MovementByVelocity.h"

#include "core/MovementByVelocityEvent.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"

namespace mh {

void MovementByVelocity::OnCreate() {
    rigidBody2D_ = GetComponent<Rigidbody2D>();
    movementByVelocityEvent_ = GetComponent<MovementByVelocityEvent>();
}

void MovementByVelocity::OnEnable() {
    if (movementByVelocityEvent_)
        movementByVelocityEvent_->OnMovementByVelocity.Subscribe(
            this, &MovementByVelocity::MovementByVelocityEvent_OnMovementByVelocity);
}

void MovementByVelocity::OnDisable() {
    if (movementByVelocityEvent_)
        movementByVelocityEvent_->OnMovementByVelocity.Unsubscribe(
            this, &MovementByVelocity::MovementByVelocityEvent_OnMovementByVelocity);
}

void MovementByVelocity::MovementByVelocityEvent_OnMovementByVelocity(MovementByVelocityEvent& /*event*/,
                                                                      const MovementByVelocityArgs& args) {
    // Direction (0.7, 0.7) at speed 8 gives a velocity of (5.6, 5.6).
    if (rigidBody2D_) rigidBody2D_->SetVelocity(args.moveDirection * args.moveSpeed);
}

}  // namespace mh
