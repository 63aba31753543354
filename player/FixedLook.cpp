/*
 * Turns a touch position into a stick vector: the offset from the measured centre is divided by
 * half the background's width, limited in length, and passed through ApplyAxisMode to SetInput.
 * The centre must be measured before a drag is handled, which Start and each press take care of.
 */
#include "player/FixedLook.h"

#include "platform/runtime/Entity.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void FixedLook::Start() {
    UpdateJoystickPosition();
}

void FixedLook::UpdateJoystickPosition() {
    if (background) {
        joystickPosition = background->ScreenCenter();
    } else {
        // Without a background the entity's own screen frame serves as the stick's area, here and
        // in HalfBackgroundWidth.
        Rect r = FrameOf(entity()).screen();
        joystickPosition = {r.x + r.width / 2, r.y + r.height / 2};
    }
}

float FixedLook::HalfBackgroundWidth() const {
    Rect r = background ? background->ScreenRect() : FrameOf(entity()).screen();
    return r.width / 2;
}

void FixedLook::OnPointerDown(const PointerEvent& event) {
    // Measured again at each touch: the window may have changed size since the first frame.
    UpdateJoystickPosition();
    OnPointerDrag(event);
}

void FixedLook::OnPointerDrag(const PointerEvent& event) {
    float r = HalfBackgroundWidth();
    // Guards the division below; the negated form also rejects NaN.
    if (!(r > 0)) return;
    Vector2 d = event.position - joystickPosition;
    // With r 50, an offset of (25, 0) gives (0.5, 0), and (100, 0) gives (1, 0).
    Vector2 input = d.Magnitude() > r ? d.Normalized() : d / r;
    SetInput(ApplyAxisMode(input));
}

void FixedLook::OnPointerUp(const PointerEvent& /*event*/) {
    SetInput({});
}

// An interrupted touch also centres the stick, which would otherwise stay deflected.
void FixedLook::OnPointerCancel() {
    SetInput({});
}

}  // namespace mh
