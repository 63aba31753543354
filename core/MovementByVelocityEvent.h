#pragma once
// A request to move at a velocity: controls raise it, the velocity mover and the animator carry it out.

#include "core/Event.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

struct MovementByVelocityArgs {
    Vector2 moveDirection;  // unit direction
    float moveSpeed = 0;    // world units per second
};

class MovementByVelocityEvent : public Component {
public:
    Event<MovementByVelocityEvent&, const MovementByVelocityArgs&> OnMovementByVelocity;

    void CallMovementByVelocityEvent(Vector2 moveDirection, float moveSpeed) {
        if (auto subscribers = OnMovementByVelocity.Read()) {
            const MovementByVelocityArgs args{.moveDirection = moveDirection, .moveSpeed = moveSpeed};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
