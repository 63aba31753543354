#pragma once
// A standalone mover driven by the first on-screen stick of the scene, for scenes that show a character
// walking about (not the player entity): the stick's horizontal value turns it, the vertical value moves
// it forwards, and the animator's integer "Speed" says whether it walks. Forwards is the entity's own up
// (+y turned by its rotation) in this top-down world; a push to the right turns it clockwise.

#include "platform/runtime/Component.h"

namespace mh {

class Animator;
class OnScreenStick;

class StickMover : public Component {
public:
    // Units per second.
    float moveSpeed = 8;
    // Degrees per second at full stick.
    float moveRotation = 0;
    OnScreenStick* joystick = nullptr;
    Animator* anim = nullptr;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
};

}  // namespace mh
