#pragma once
// A camera moved by hand, for looking around a level without a player: the keys W A S D or the arrows
// (and the "move" stick, so a gamepad works too) glide it, a drag with the mouse's primary button or one
// finger carries the world along under the pointer, the wheel zooms. A drag that starts on the interface
// is the interface's.
//
// Zoom steps keep a whole number of picture texels to an art pixel at the usual window sizes: each step in
// halves orthographicSize, each step out doubles it, up to zoomInSteps in and zoomOutSteps out from the
// authored size.
//
//   { "type": "FreeCamera", "fields": { "speed": 14, "zoomInSteps": 1, "zoomOutSteps": 2 } }

#include <cstdint>
#include <optional>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Camera;

class FreeCamera : public Component {
public:
    // World units per second at the authored zoom (faster when zoomed out, slower when zoomed in).
    float speed = 14;
    int zoomInSteps = 1;
    int zoomOutSteps = 2;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Update() override;

    // Moves the camera by a drag of the pointer from one screen point to another.
    void Drag(Vector2 fromScreen, Vector2 toScreen);
    // Steps in (positive) or out (negative), within the limits.
    void Zoom(int steps);
    // Steps in from the authored size; negative when zoomed out.
    int zoomSteps() const { return zoomSteps_; }

private:
    Camera* camera_ = nullptr;
    float baseSize_ = 0;
    int zoomSteps_ = 0;
    // The pointer that drags: the mouse (kMousePointerId) or a finger, and where it was last frame.
    std::optional<int64_t> dragPointer_;
    Vector2 dragLast_{};
};

}  // namespace mh
