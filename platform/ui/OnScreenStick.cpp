/*
 * Turns a pointer's position into a stick vector, moves the handle to match and hands the vector
 * to the input system under stickName. Down and drag both run through VectorFor, which works in
 * screen pixels, and then SetInput; up and cancel send zero the same way. Disabling takes a
 * shorter path that clears the vector without touching the handle.
 */
#include "platform/ui/OnScreenStick.h"

#include <cmath>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void OnScreenStick::Fields(FieldVisitor& v) {
    v("stickName", stickName);
    v("axisMode", axisMode);
    v("handleLimit", handleLimit);
    v("radius", radius);
    v("deadZone", deadZone);
    v("background", background);
    v("handle", handle);
    if (radius < 0) v.ReportError("radius", "must be 0 (half the background's width) or more");
    if (deadZone < 0 || deadZone >= 1) v.ReportError("deadZone", "must be from 0 up to, not including, 1");
}

void OnScreenStick::OnCreate() {
    if (!background) background = GetComponent<RectTransform>();
    if (handle) handle->anchoredPosition = {};
}

void OnScreenStick::OnDisable() {
    // Only this stick's own state: the handle's entity may already be on its way out with the scene.
    ReleasePointer();
    // A stick already at zero writes nothing, so disabling it does not disturb a value another
    // device gave the same name.
    if (!(inputVector == Vector2{})) {
        inputVector = {};
        if (!stickName.empty()) world().input().SetStick(stickName, inputVector);
    }
}

Vector2 OnScreenStick::CenterPixels() const {
    Rect r = background ? background->ScreenRect() : FrameOf(entity()).screen();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// An authored radius is in canvas units and needs the canvas scale: 50 at a scale factor of 2
// gives 100 pixels. The fallback is measured from a screen rectangle, so it is in pixels already.
float OnScreenStick::RadiusPixels() const {
    if (radius > 0) {
        Canvas* canvas = CanvasOf(entity());
        return radius * (canvas ? canvas->scaleFactor() : 1);
    }
    Rect r = background ? background->ScreenRect() : FrameOf(entity()).screen();
    return r.width / 2;
}

Vector2 OnScreenStick::ApplyAxisMode(Vector2 v) const {
    if (axisMode == StickAxes::Horizontal) v.y = 0;
    if (axisMode == StickAxes::Vertical) v.x = 0;
    return v;
}

Vector2 OnScreenStick::VectorFor(Vector2 screenPixels) const {
    float r = RadiusPixels();
    // Stops a zero radius, such as that of a background with no width, from reaching the division.
    if (!(r > 0)) return {};
    Vector2 d = screenPixels - CenterPixels();
    // With a radius of 100, an offset of (30, 40) gives (0.3, 0.4), and (300, 400) is cut to (0.6,
    // 0.8). The axis mode applies after the cut, so a Horizontal stick then reads 0.6, not 1.
    Vector2 v = d.Magnitude() > r ? d.Normalized() : d / r;
    return ApplyAxisMode(v);
}

void OnScreenStick::SetInput(Vector2 raw) {
    const Vector2 v = deadZone > 0 ? ApplyDeadZone(raw, deadZone) : raw;
    bool changed = !(v == inputVector);
    inputVector = v;
    if (handle) {
        Entity* parent = handle->entity().parent();
        float unit = parent ? std::abs(FrameOf(*parent).scale.x) : 1;
        // The radius is in pixels but anchoredPosition is in the parent's units, hence the
        // division: 100 pixels at a parent scale of 2 with handleLimit 0.5 gives a reach of 25.
        float reach = RadiusPixels() / (unit > 0 ? unit : 1) * handleLimit;
        handle->anchoredPosition = raw * reach;
    }
    if (changed && !stickName.empty()) world().input().SetStick(stickName, v);
}

void OnScreenStick::OnPointerDown(const PointerEvent& event) {
    // A press counts as a drag to where it landed, so a touch away from the centre acts at once.
    OnPointerDrag(event);
}

void OnScreenStick::OnPointerDrag(const PointerEvent& event) {
    SetInput(VectorFor(event.position));
}

void OnScreenStick::OnPointerUp(const PointerEvent& /*event*/) {
    SetInput({});
}

void OnScreenStick::OnPointerCancel() {
    SetInput({});
}

}  // namespace mh
