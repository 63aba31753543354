#pragma once
// The on-screen look stick: aims and, while held off centre, fires (the player's control reads it). A
// press acts at once as a drag to where it landed, so one touch away from the centre fires; inside half
// the background's width the vector grows with the distance, beyond it it is cut to length 1. Release
// puts it back to zero.
//
// Its vector goes to InputState's stick of stickName ("look"), where the mouse and the gamepad feed the
// same stick.

#include "platform/runtime/Math.h"
#include "platform/ui/OnScreenStick.h"

namespace mh {

class FixedLook : public OnScreenStick {
public:
    // The stick's centre on the screen, pixels.
    Vector2 joystickPosition{};

    FixedLook() { stickName = "look"; }

    void Start() override;
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerCancel() override;

private:
    void UpdateJoystickPosition();
    float HalfBackgroundWidth() const;
};

}  // namespace mh
