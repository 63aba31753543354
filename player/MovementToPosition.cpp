/*
 * Answers each move-to-position request with a single MovePosition call on the entity's
 * Rigidbody2D. It keeps no target between requests, so movement lasts only as long as requests
 * keep coming.
 */
#include "player/MovementToPosition.h"

#include "core/MovementToPositionEvent.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"

namespace mh {

void MovementToPosition::OnCreate() {
    rigidBody2D_ = GetComponent<Rigidbody2D>();
    movementToPositionEvent_ = GetComponent<MovementToPositionEvent>();
}

void MovementToPosition::OnEnable() {
    if (movementToPositionEvent_)
        movementToPositionEvent_->OnMovementToPosition.Subscribe(
            this, &MovementToPosition::MovementToPositionEvent_OnMovementToPosition);
}

void MovementToPosition::OnDisable() {
    if (movementToPositionEvent_)
        movementToPositionEvent_->OnMovementToPosition.Unsubscribe(
            this, &MovementToPosition::MovementToPositionEvent_OnMovementToPosition);
}

void MovementToPosition::MovementToPositionEvent_OnMovementToPosition(MovementToPositionEvent& /*event*/,
                                                                      const MovementToPositionArgs& args) {
    if (!rigidBody2D_) return;
    // From (0, 0) to (3, 4) the unit vector is (0.6, 0.8); speed 5 with a 0.02 second step then
    // moves (0.06, 0.08). Normalizing happens before z is dropped, so a difference in z shortens
    // the step.
    Vector3 unitVector = (args.movePosition - args.currentPosition).Normalized();
    // A full step even when the target is nearer: the requester stops within its own tolerance.
    Vector2 step = unitVector.xy() * (args.moveSpeed * Time::FixedDeltaTime());
    // The step is added to the body's own position; args.currentPosition only serves to find the
    // direction.
    rigidBody2D_->MovePosition(rigidBody2D_->position() + step);
}

}  // namespace mh
