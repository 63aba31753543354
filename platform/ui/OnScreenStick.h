#pragma once
// A fixed on-screen stick: a pointer that goes down over the stick's area (its own rectangle) drives it
// until released. The input vector is the pointer's offset from the background's centre over the radius,
// so each component is within −1 … 1: inside the radius it grows with the distance, beyond it the vector
// is cut to length 1 in the pointer's direction. The axis mode can keep only one axis. The handle follows
// at input × radius × handleLimit from the background's centre (a handle anchored at the centre of its
// parent), and release puts everything back to zero.
//
// The vector is also written to InputState's stick of stickName, so controls read Input::Stick("move")
// whichever device moved it. It is written only when it changes, leaving the name free for other devices
// while the stick is untouched.
//
// With a deadZone (0 … 1, the player's setting) a pointer within that share of the radius reads zero, and
// beyond it the reading is stretched to run from 0 to 1 again, as a pad's stick does; the handle still
// follows the pointer.
//
// A stick of its own (the look stick) overrides the pointer calls and uses SetInput.

#include <span>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/ui/PointerTarget.h"

namespace mh {

class RectTransform;

enum class StickAxes : uint8_t { Both, Horizontal, Vertical };

inline std::span<const EnumName<StickAxes>> EnumNames(StickAxes*) {
    static const EnumName<StickAxes> names[] = {
        {StickAxes::Both, "Both"}, {StickAxes::Horizontal, "Horizontal"}, {StickAxes::Vertical, "Vertical"}};
    return names;
}

class OnScreenStick : public Component, public PointerTarget {
public:
    std::string stickName = "move";
    StickAxes axisMode = StickAxes::Both;
    float handleLimit = 1;
    float radius = 0;  // canvas units; 0: half the background's width
    float deadZone = 0;
    RectTransform* background = nullptr;  // its own rectangle when not authored
    RectTransform* handle = nullptr;
    Vector2 inputVector{};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;

    float Horizontal() const { return inputVector.x; }
    float Vertical() const { return inputVector.y; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerCancel() override;
    bool HandlesDrag() const override { return true; }

protected:
    // The vector for a pointer at a screen point (axis mode applied).
    Vector2 VectorFor(Vector2 screenPixels) const;
    Vector2 ApplyAxisMode(Vector2 v) const;
    // The background's centre and the radius, screen pixels.
    Vector2 CenterPixels() const;
    float RadiusPixels() const;
    // Sets the vector (after the dead zone), places the handle and writes the named stick.
    void SetInput(Vector2 raw);
};

}  // namespace mh
