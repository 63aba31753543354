#include "platform/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void ScrollList::Fields(FieldVisitor& v) {
    v("content", content);
    v("scrollOffset", scrollOffset);
    v("wheelStep", wheelStep);
}

void ScrollList::Update() {
    // Rows come and go: keep the offset inside the content as it is now.
    ScrollTo(scrollOffset);
}

float ScrollList::PixelsPerUnit() const {
    Entity* parent = content ? content->entity().parent() : nullptr;
    float s = parent ? std::abs(FrameOf(*parent).scale.y) : 1;
    return s > 0 ? s : 1;
}

float ScrollList::MaxOffset() const {
    if (!content) return 0;
    float view = FrameOf(entity()).screen().height;
    float full = content->ScreenRect().height;
    return std::max(0.f, full - view) / PixelsPerUnit();
}

void ScrollList::ScrollTo(float offset) {
    scrollOffset = std::clamp(offset, 0.f, MaxOffset());
}

void ScrollList::OnPointerDown(const PointerEvent& /*event*/) {
    offsetAtPress_ = scrollOffset;
}

void ScrollList::OnPointerDrag(const PointerEvent& event) {
    ScrollTo(offsetAtPress_ + (event.position.y - event.pressPosition.y) / PixelsPerUnit());
}

void ScrollList::OnScroll(Vector2 wheel) {
    Canvas* canvas = CanvasOf(entity());
    float pixels = wheelStep * (canvas ? canvas->scaleFactor() : 1);
    // The wheel turned away from the user (positive) goes back toward the top.
    ScrollTo(scrollOffset - wheel.y * pixels / PixelsPerUnit());
}

}  // namespace mh
