#pragma once
// Carries out move-to-position requests: one step of at most speed × the physics step towards the target,
// through the physics engine's kinematic move (it respects collisions and lands at the next step). The
// requester raises one request per physics step and decides when the mover has arrived.

#include "platform/runtime/Component.h"

namespace mh {

class MovementToPositionEvent;
class Rigidbody2D;
struct MovementToPositionArgs;

class MovementToPosition : public Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MovementToPositionEvent_OnMovementToPosition(MovementToPositionEvent& event,
                                                      const MovementToPositionArgs& args);
    Rigidbody2D* rigidBody2D_ = nullptr;
    MovementToPositionEvent* movementToPositionEvent_ = nullptr;
};

}  // namespace mh
