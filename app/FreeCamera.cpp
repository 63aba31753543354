#include "app/FreeCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerTarget.h"

namespace mh {

void FreeCamera::Fields(FieldVisitor& v) {
    v("speed", speed);
    v("zoomInSteps", zoomInSteps);
    v("zoomOutSteps", zoomOutSteps);
    if (zoomInSteps < 0 || zoomOutSteps < 0) v.ReportError("zoomInSteps", "zoom limits cannot be negative");
}

void FreeCamera::OnCreate() {
    camera_ = GetComponent<Camera>();
    if (camera_) baseSize_ = camera_->orthographicSize;
}

void FreeCamera::Zoom(int steps) {
    if (!camera_ || !(baseSize_ > 0)) return;
    zoomSteps_ = std::clamp(zoomSteps_ + steps, -zoomOutSteps, zoomInSteps);
    camera_->orthographicSize = std::ldexp(baseSize_, -zoomSteps_);
}

void FreeCamera::Drag(Vector2 from, Vector2 to) {
    if (!camera_) return;
    Rect screen = camera_->pixelRect();
    if (!(screen.height > 0)) return;
    float unitsPerPixel = 2 * camera_->viewHalfHeight() / screen.height;
    Vector2 d = (to - from) * unitsPerPixel;
    // The world follows the pointer, so the camera goes the other way.
    transform().SetPosition(transform().position() - Vector3{d.x, d.y, 0});
}

void FreeCamera::Update() {
    const InputState& in = world().input();
    float zoom = baseSize_ > 0 && camera_ ? camera_->orthographicSize / baseSize_ : 1.f;

    // The movement action: the keys, a stick or a pad, as the player moves.
    Vector2 direction = in.Stick("move");
    if (direction.SqrMagnitude() > 1) direction = direction.Normalized();
    // Real seconds: looking around works while the game's clock is stopped too.
    Vector2 step = direction * (speed * zoom * Time::UnscaledDeltaTime());
    if (step.x != 0 || step.y != 0)
        transform().SetPosition(transform().position() + Vector3{step.x, step.y, 0});

    // The drag: the mouse, or the first finger that lands off the interface; it ends when that pointer lifts.
    if (!dragPointer_) {
        if (in.GetMouseButtonDown(0) && !Canvas::IsPointerOverInterface(world(), in.pointerPosition())) {
            dragPointer_ = kMousePointerId;
            dragLast_ = in.pointerPosition();
        } else {
            for (const Touch& t : in.touches())
                if (t.phase == TouchPhase::Began && !Canvas::IsPointerOverInterface(world(), t.position)) {
                    dragPointer_ = t.fingerId;
                    dragLast_ = t.position;
                    break;
                }
        }
    } else if (*dragPointer_ == kMousePointerId) {
        Drag(dragLast_, in.pointerPosition());
        dragLast_ = in.pointerPosition();
        if (!in.GetMouseButton(0)) dragPointer_.reset();
    } else if (const Touch* t = in.FindTouch(*dragPointer_)) {
        Drag(dragLast_, t->position);
        dragLast_ = t->position;
        if (t->phase == TouchPhase::Ended) dragPointer_.reset();
    } else {
        dragPointer_.reset();
    }

    if (float wheel = in.wheelDelta().y; wheel != 0) Zoom(wheel > 0 ? 1 : -1);
    if (in.GetKeyDown(Key::E)) Zoom(1);
    if (in.GetKeyDown(Key::Q)) Zoom(-1);
}

}  // namespace mh
