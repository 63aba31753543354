#pragma once
// Carries out idle requests: the body stops at once. A move-to-position step already asked for still
// happens.

#include "platform/runtime/Component.h"

namespace mh {

class IdleEvent;
class Rigidbody2D;

class Idle : public Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void IdleEvent_OnIdle(IdleEvent& event);
    Rigidbody2D* rigidBody2D_ = nullptr;
    IdleEvent* idleEvent_ = nullptr;
};

}  // namespace mh
