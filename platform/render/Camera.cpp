/*
 * Works out what an orthographic camera shows and converts points between screen, viewport and
 * world. pixelRect gives the rectangle in pixels, from which come the aspect and, through
 * viewHalfHeight, the size of the view; the world conversions build on these, and screen to world
 * goes by way of the viewport. Nothing is cached, so a changed field or window size counts from
 * the next call.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"

namespace mh {

void Camera::Fields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("viewportRect", viewportRect);
    v("depth", depth);
    v("backgroundColor", backgroundColor);
    v("targetTexture", targetTexture);
    v("targetSize", targetSize);
    v("cullingMask", cullingMask);
    v("pixelsPerUnit", pixelsPerUnit);
    if (targetSize.x <= 0 || targetSize.y <= 0) v.ReportError("targetSize", "must be at least 1 × 1 texels");
}

// With several tagged cameras the first one in the search's order wins; null without a current
// world or a match.
Camera* Camera::main() {
    if (!World::HasCurrent()) return nullptr;
    for (Camera* c : World::Current().FindObjectsOfType<Camera>())
        if (c->entity().CompareTag("MainCamera")) return c;
    return nullptr;
}

Rect Camera::pixelRect() const {
    float width = float(targetSize.x), height = float(targetSize.y);
    if (!rendersToTexture()) {
        const World& w = entity().world();
        width = float(w.screenWidth);
        height = float(w.screenHeight);
    }
    // A viewportRect of {0.75, 0.75, 0.25, 0.25} on a 1280 × 720 screen gives {960, 540, 320,
    // 180}.
    return {viewportRect.x * width, viewportRect.y * height, viewportRect.width * width,
            viewportRect.height * height};
}

float Camera::EvenTexelsPerUnit(float texelHeight, float halfHeight, float ppu) {
    float wanted = halfHeight > 0 ? texelHeight / (2 * halfHeight) : 0;
    // Without a usable density or view size there is nothing to round to, so the unrounded value
    // goes back, 0 for a view without height. Written as !(x > 0), the tests catch NaN too.
    if (!(ppu > 0) || !(wanted > 0)) return wanted;
    // 360 texels over a half height of 5 want 36 per unit; at 16 per unit 2.25 rounds to 2, giving
    // 32. With a half height of 20 they want 9, and the line below gives 16 / 2 = 8.
    if (wanted >= ppu) return std::round(wanted / ppu) * ppu;
    // Zoomed out: halves, quarters, ... of an art pixel per texel, whichever is nearest by ratio.
    return ppu / std::exp2(std::round(std::log2(ppu / wanted)));
}

float Camera::viewHalfHeight() const {
    if (!(pixelsPerUnit > 0)) return orthographicSize;
    float texelHeight = pixelRect().height;
    // Screen pixels become texels here; a texture's rectangle is already in texels. The lower
    // bound of 1 prevents division by zero.
    if (!rendersToTexture()) texelHeight /= float(std::max(entity().world().screenPixelsPerTexel, 1));
    float perUnit = EvenTexelsPerUnit(texelHeight, orthographicSize, pixelsPerUnit);
    // Continuing that example, 32 texels per unit show a half height of 360 / 64 = 5.625 instead
    // of the 5 asked for.
    return perUnit > 0 ? texelHeight / (2 * perUnit) : orthographicSize;
}

Rect Camera::ViewRect() const {
    Vector3 c = transform().position();
    float hw = halfWidth(), hh = viewHalfHeight();
    return {c.x - hw, c.y - hh, 2 * hw, 2 * hh};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.f;
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    Vector3 c = transform().position();
    // Viewport 0.5 is the camera's own position, so with a half width of 8 an x of 1 lies 8 units
    // to its right.
    return {c.x + (vp.x - 0.5f) * 2.f * halfWidth(), c.y + (vp.y - 0.5f) * 2.f * viewHalfHeight(),
            c.z + vp.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
    Vector3 c = transform().position();
    float hw = halfWidth(), hh = viewHalfHeight();
    // A view without extent has no scale to divide by; the point then counts as centred.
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
