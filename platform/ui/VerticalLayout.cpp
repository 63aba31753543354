/*
 * Works out a vertical stack without moving anything: LayoutChildren picks the participants,
 * PreferredHeight asks each one for its height, and ContentHeight and Slots turn those into a
 * total and into rectangles. ContentHeight and PreferredHeight call each other, so nested fitting
 * layouts are measured from the innermost outward. Nothing is cached, so a caller gets the
 * children as they are at that moment.
 */
#include "platform/ui/VerticalLayout.h"

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void VerticalLayout::Fields(FieldVisitor& v) {
    v("paddingLeft", paddingLeft);
    v("paddingRight", paddingRight);
    v("paddingTop", paddingTop);
    v("paddingBottom", paddingBottom);
    v("spacing", spacing);
    v("stretchWidth", stretchWidth);
    v("fitHeight", fitHeight);
}

std::vector<RectTransform*> VerticalLayout::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().children()) {
        Entity& e = child->entity();
        if (!e.activeSelf() || e.IsDestroyRequested()) continue;
        if (auto* rt = e.GetComponent<RectTransform>(); rt && !rt->ignoreLayout) out.push_back(rt);
    }
    return out;
}

float VerticalLayout::ContentHeight() const {
    std::vector<RectTransform*> children = LayoutChildren();
    float h = paddingTop + paddingBottom;
    // Spacing counts between children, not after the last: heights 10 and 20 with spacing 5 and no
    // padding give 35.
    for (size_t i = 0; i < children.size(); ++i)
        h += PreferredHeight(*children[i]) + (i > 0 ? spacing : 0);
    return h;
}

std::vector<std::pair<const RectTransform*, Rect>> VerticalLayout::Slots(Rect own) const {
    std::vector<std::pair<const RectTransform*, Rect>> out;
    float top = own.yMax() - paddingTop;
    for (RectTransform* child : LayoutChildren()) {
        float h = PreferredHeight(*child);
        float w = stretchWidth ? own.width - paddingLeft - paddingRight : child->sizeDelta.x;
        // y grows upward and a Rect starts at its bottom edge: with yMax 100, paddingTop 10 and
        // height 20 the first slot has y 70, and spacing 5 puts the next top at 65.
        out.push_back({child, Rect{own.x + paddingLeft, top - h, w, h}});
        top -= h + spacing;
    }
    return out;
}

float PreferredHeight(const RectTransform& element) {
    // A disabled layout, or one with fitHeight off, falls through to its authored sizeDelta.y.
    if (auto* layout = element.GetComponent<VerticalLayout>();
        layout && layout->enabled() && layout->fitHeight)
        return layout->ContentHeight();
    return element.sizeDelta.y;
}

}  // namespace mh
