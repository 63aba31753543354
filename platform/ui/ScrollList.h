#pragma once
// A vertical list taller than its view: the content (usually a child with a VerticalLayout that fits its
// rows, anchored to the top) scrolls inside this element's rectangle, which clips everything below it. A
// pointer drag moves the content with the pointer; the mouse wheel steps it. The offset stays between 0
// (the content's top at the view's top) and the content's overhang, so the list never scrolls past its
// ends.

#include "platform/runtime/Component.h"
#include "platform/ui/PointerTarget.h"

namespace mh {

class RectTransform;

class ScrollList : public Component, public PointerTarget {
public:
    RectTransform* content = nullptr;
    // How far the content is moved up, in the units of the content's parent.
    float scrollOffset = 0;
    // Canvas units per notch of the wheel.
    float wheelStep = 24;

    void Fields(FieldVisitor& v) override;
    void Update() override;

    // The largest offset: how much taller the content is than the view (0 when it fits).
    float MaxOffset() const;
    // Sets the offset, kept within 0 … MaxOffset.
    void ScrollTo(float offset);
    void ScrollToTop() { ScrollTo(0); }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnScroll(Vector2 wheel) override;
    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }

private:
    // Screen pixels per unit of the content's parent, vertically.
    float PixelsPerUnit() const;
    float offsetAtPress_ = 0;
};

}  // namespace mh
