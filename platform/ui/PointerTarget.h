#pragma once
// What an interface control sees of pointers. A pointer is the mouse (kMousePointerId, its primary button)
// or one finger. A pointer that goes down over a control belongs to that control until it is released:
// every drag and the release go to it, wherever the pointer wanders, and no other control hears of it. So
// each finger drives the control it started on, and two sticks work at once.

#include <cstdint>
#include <optional>

#include "platform/runtime/Math.h"

namespace mh {

inline constexpr int64_t kMousePointerId = -1;

struct PointerEvent {
    int64_t pointerId = kMousePointerId;
    Vector2 position{};       // screen pixels, origin lower-left
    Vector2 pressPosition{};  // where the pointer went down
    Vector2 delta{};          // since the control last heard of it
    bool isOver = false;      // the pointer is over the control (inside its rectangle and clip)
};

class PointerTarget {
public:
    virtual ~PointerTarget() = default;

    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnPointerDrag(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
    // The pointer was taken away: a scroll list took over the drag, or the control stopped taking input.
    virtual void OnPointerCancel() {}
    virtual void OnScroll(Vector2 /*wheel*/) {}
    // Controls that want drags; a control that does not hands a long drag to one above it (a button in a
    // scroll list gives the drag to the list).
    virtual bool HandlesDrag() const { return false; }
    virtual bool HandlesScroll() const { return false; }

    bool isPressed() const { return pointer_.has_value(); }
    std::optional<int64_t> pointerId() const { return pointer_; }
    Vector2 pressPosition() const { return pressPosition_; }
    // Forgets the pointer without telling the control (it is going away).
    void ReleasePointer() { pointer_.reset(); }

private:
    friend class UiInput;
    std::optional<int64_t> pointer_;
    Vector2 pressPosition_{};
    Vector2 lastPosition_{};
};

}  // namespace mh
