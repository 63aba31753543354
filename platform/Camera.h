#pragma once
// An orthographic camera looking down the z axis. Screen points are pixels with the origin at the
// lower-left corner of the window; viewport points run 0 … 1 across the camera's own rectangle; world
// points are cells. The z of screen and viewport points is the distance in front of the camera (world z
// minus the camera's z), so a conversion and its inverse give back the same point. Cameras do not
// rotate. The main camera is the enabled one tagged "MainCamera".

#include "platform/Component.h"
#include "platform/Math.h"

namespace mh {

class Camera : public Component {
public:
    // Half the height of the view, in world units.
    float orthographicSize = 5;
    // The part of the screen the camera draws into, in 0 … 1 of the screen.
    Rect viewportRect{0, 0, 1, 1};
    // Cameras draw in increasing depth order.
    float depth = 0;
    Color backgroundColor{0, 0, 0, 1};

    void Fields(FieldVisitor& v) override;

    static Camera* main();

    // The camera's rectangle on the screen, in pixels.
    Rect pixelRect() const;
    // Width over height of the camera's rectangle.
    float aspect() const;
    float halfWidth() const { return orthographicSize * aspect(); }

    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
};

}  // namespace mh
