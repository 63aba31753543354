#pragma once
// Carries out velocity requests: the body moves at direction × speed until the next request. The
// direction is used as given, so a shorter one moves more slowly (the player's diagonal factor).

#include "platform/runtime/Component.h"

namespace mh {

class MovementByVelocityEvent;
class Rigidbody2D;
struct MovementByVelocityArgs;

class MovementByVelocity : public Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MovementByVelocityEvent_OnMovementByVelocity(MovementByVelocityEvent& event,
                                                      const MovementByVelocityArgs& args);
    Rigidbody2D* rigidBody2D_ = nullptr;
    MovementByVelocityEvent* movementByVelocityEvent_ = nullptr;
};

}  // namespace mh
