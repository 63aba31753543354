/*
 * Converts points between screen pixels, the camera's viewport and the world. The viewport is the
 * hub: the direct screen and world conversions are two steps through it, with pixelRect giving the
 * pixel side and halfWidth and orthographicSize the world side. Results are worked out on each
 * call, so a resized window or moved camera needs no refresh.
 */
#include "platform/Camera.h"

#include "platform/Entity.h"
#include "platform/FieldVisitor.h"
#include "platform/World.h"

namespace mh {

void Camera::Fields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("viewportRect", viewportRect);
    v("depth", depth);
    v("backgroundColor", backgroundColor);
}

Camera* Camera::main() {
    if (!World::HasCurrent()) return nullptr;
    for (Camera* c : World::Current().FindObjectsOfType<Camera>())
        if (c->entity().CompareTag("MainCamera")) return c;
    return nullptr;
}

Rect Camera::pixelRect() const {
    const World& w = entity().world();
    return {viewportRect.x * float(w.screenWidth), viewportRect.y * float(w.screenHeight),
            viewportRect.width * float(w.screenWidth), viewportRect.height * float(w.screenHeight)};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A rectangle without height has no ratio; 1 avoids the division by zero.
    return r.height > 0 ? r.width / r.height : 1.f;
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    Vector3 c = transform().position();
    // Viewport 0.5 is the camera's centre. With size 5, aspect 2 and the camera at the origin, (1,
    // 0.5) gives x = 0.5 * 2 * 10 = 10 and y = 0.
    return {c.x + (vp.x - 0.5f) * 2.f * halfWidth(), c.y + (vp.y - 0.5f) * 2.f * orthographicSize,
            c.z + vp.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
    Vector3 c = transform().position();
    float hw = halfWidth(), hh = orthographicSize;
    return {hw > 0 ? (w.x - c.x) / (2.f * hw) + 0.5f : 0.5f, hh > 0 ? (w.y - c.y) / (2.f * hh) + 0.5f : 0.5f,
            w.z - c.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.f, r.height > 0 ? (s.y - r.y) / r.height : 0.f, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 vp) const {
    Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}
Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    return ViewportToScreenPoint(WorldToViewportPoint(w));
}

}  // namespace mh
