#pragma once
// A request to move to a position in a physics step: the player's roll and the enemies' path steps.

#include "core/Event.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

struct MovementToPositionArgs {
    Vector3 movePosition;     // target of the move
    Vector3 currentPosition;  // where the entity was when the move was asked for
    float moveSpeed = 0;      // world units per second
    Vector2 moveDirection;
    bool isRolling = false;  // the move is a player roll
};

class MovementToPositionEvent : public Component {
public:
    Event<MovementToPositionEvent&, const MovementToPositionArgs&> OnMovementToPosition;

    void CallMovementToPositionEvent(Vector3 movePosition, Vector3 currentPosition, float moveSpeed,
                                     Vector2 moveDirection, bool isRolling) {
        if (auto subscribers = OnMovementToPosition.Read()) {
            const MovementToPositionArgs args{.movePosition = movePosition,
                                              .currentPosition = currentPosition,
                                              .moveSpeed = moveSpeed,
                                              .moveDirection = moveDirection,
                                              .isRolling = isRolling};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
