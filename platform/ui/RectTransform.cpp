/*
 * Works out where interface elements lie on the screen. FrameOf climbs from an entity to its root
 * canvas, or to an entity with no parent, and ChildFrame then turns each parent's frame into its
 * child's on the way back down. A child's rectangle comes from a layout slot or from its anchors,
 * then scroll offset and scale are applied. FrameOf stores nothing, so each call walks the whole
 * chain again and sees the fields as they are now.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {

Rect UiFrame::ToScreen(Rect r) const {
    Vector2 a = ToScreen(Vector2{r.x, r.y});
    Vector2 b = ToScreen(Vector2{r.xMax(), r.yMax()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void RectTransform::Fields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
    v("ignoreLayout", ignoreLayout);
}

UiFrame RectTransform::Frame() const {
    return FrameOf(entity());
}

Vector2 RectTransform::ScreenCenter() const {
    Rect r = ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

Vector2 RectTransform::Size() const {
    Rect local = Frame().local;
    return {local.width, local.height};
}

namespace {

// A list's offset, when this element is the content some scroll list above it moves.
float ScrollOffsetFor(const RectTransform& element) {
    // Matches just the list whose content is this very element. Elements deeper inside the content
    // get the offset through their parent's frame, so it is not added twice.
    for (Entity* a = element.entity().parent(); a; a = a->parent())
        if (auto* list = a->GetComponent<ScrollList>(); list && list->enabled() && list->content == &element)
            return list->scrollOffset;
    return 0;
}

Vector2 AnchorPoint(Rect parent, Vector2 anchor) {
    return {parent.x + parent.width * anchor.x, parent.y + parent.height * anchor.y};
}

}  // namespace

UiFrame ChildFrame(const UiFrame& pf, const Entity& parent, const Entity& child, const Rect* slot) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) return pf;
    Rect found;
    // A slot passed in by the caller saves this search. Inactive children and those ignoring the
    // layout fall through to their anchors.
    if (!slot && !rt->ignoreLayout && child.activeSelf()) {
        if (auto* layout = parent.GetComponent<VerticalLayout>(); layout && layout->enabled()) {
            for (const auto& [element, where] : layout->Slots(pf.local))
                if (element == rt) {
                    found = where;
                    slot = &found;
                    break;
                }
        }
    }
    Vector2 size, pivotAt;
    if (slot) {
        size = {slot->width, slot->height};
        pivotAt = {slot->x + size.x * rt->pivot.x, slot->y + size.y * rt->pivot.y};
    } else {
        // For a parent spanning x -100 to 100, anchors 0.25 and 0.75 give points -50 and 50. A
        // sizeDelta of 20 makes the width 120, and pivot 0.5 with anchoredPosition 10 puts the
        // pivot at x 10.
        Vector2 aMin = AnchorPoint(pf.local, rt->anchorMin), aMax = AnchorPoint(pf.local, rt->anchorMax);
        size = aMax - aMin + rt->sizeDelta;
        // An element that fits its own content replaces the anchored height, but a slot from its
        // parent's layout takes precedence over this.
        if (auto* layout = child.GetComponent<VerticalLayout>();
            layout && layout->enabled() && layout->fitHeight)
            size.y = layout->ContentHeight();
        pivotAt = {aMin.x + (aMax.x - aMin.x) * rt->pivot.x + rt->anchoredPosition.x,
                   aMin.y + (aMax.y - aMin.y) * rt->pivot.y + rt->anchoredPosition.y};
    }
    // Applied after both branches, so content placed by a layout scrolls as well.
    pivotAt.y += ScrollOffsetFor(*rt);
    Vector3 s = child.transform().localScale();
    UiFrame f;
    // The pivot is mapped with the parent's frame, before the child's own scale comes in, so
    // scaling leaves the pivot in place. The local rectangle is laid around it: width 100 with
    // pivot 0.25 runs from -25 to 75.
    f.origin = pf.ToScreen(pivotAt);
    f.scale = {pf.scale.x * s.x, pf.scale.y * s.y};
    f.local = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
    return f;
}

UiFrame FrameOf(const Entity& entity) {
    if (auto* canvas = entity.GetComponent<Canvas>(); canvas && canvas->isRoot()) return canvas->RootFrame();
    Entity* parent = entity.parent();
    // With no parent there is nothing to anchor to: the pivot sits at the screen's origin at scale
    // 1, and sizeDelta alone is the size.
    if (!parent) {
        UiFrame f;
        if (auto* rt = entity.GetComponent<RectTransform>())
            f.local = {-rt->sizeDelta.x * rt->pivot.x, -rt->sizeDelta.y * rt->pivot.y, rt->sizeDelta.x,
                       rt->sizeDelta.y};
        return f;
    }
    return ChildFrame(FrameOf(*parent), *parent, entity);
}

// Reverses the anchor placement in ChildFrame, which adds the scroll offset, so it is subtracted
// here. The two must change together, or the pivot would miss the requested point.
void RectTransform::SetScreenPosition(Vector2 screenPixels) {
    Entity* parent = entity().parent();
    UiFrame pf = parent ? FrameOf(*parent) : UiFrame{};
    Vector2 local = pf.ToLocal(screenPixels);
    Vector2 aMin = AnchorPoint(pf.local, anchorMin), aMax = AnchorPoint(pf.local, anchorMax);
    anchoredPosition = {local.x - (aMin.x + (aMax.x - aMin.x) * pivot.x),
                        local.y - (aMin.y + (aMax.y - aMin.y) * pivot.y) - ScrollOffsetFor(*this)};
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

}  // namespace mh
