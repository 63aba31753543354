/*
 * Lays out the direct children of a touch canvas from a snapshot of their authored geometry. Apply
 * takes the snapshot on its first call, then makes two passes: the first works out how each stick
 * moves and grows, the second places the sticks and shifts the controls pinned to the same side by
 * those results. Mirroring comes last, on the finished position, and the canvas fade closes the
 * call.
 */
#include "ui/TouchControlsLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/RectTransform.h"

namespace mh {

namespace {

Vector2 Mirrored(Vector2 v) {
    return {1 - v.x, v.y};
}

// The corner (or edge) an element is pinned to, as −1, 0 or 1 each way (its anchors' middle).
Vector2 Side(Vector2 anchorMin, Vector2 anchorMax) {
    // Anchors 0.8 and 1 have their middle at 0.9 and give 1; a child stretched from 0 to 1 has it
    // at 0.5 and gives 0.
    auto side = [](float a) { return a < 0.25f ? -1.f : a > 0.75f ? 1.f : 0.f; };
    return {side((anchorMin.x + anchorMax.x) / 2), side((anchorMin.y + anchorMax.y) / 2)};
}

}  // namespace

void TouchControlsLayout::Remember() {
    // Kept apart from the list, so a canvas with no children is not read again. Children added
    // later are not laid out.
    remembered_ = true;
    for (Transform* child : transform().children()) {
        Entity& e = child->entity();
        auto* rect = e.GetComponent<RectTransform>();
        if (!rect) continue;
        authored_.push_back({rect, e.GetComponent<OnScreenStick>(), rect->anchorMin, rect->anchorMax,
                             rect->pivot, rect->anchoredPosition, e.transform().localScale()});
    }
    if (auto* group = GetComponent<CanvasGroup>()) {
        group_ = group;
        authoredAlpha_ = group->alpha;
    }
}

void TouchControlsLayout::Apply(const TouchLayoutSettings& s) {
    if (!remembered_) Remember();
    // A zero or negative scale counts as the authored size.
    const float k = s.stickScale > 0 ? s.stickScale : 1;

    // Where each stick's centre goes and how far its ring grows, by the corner it sits in; the controls of
    // that corner follow.
    struct Moved {
        // Points into authored_, which must not grow while Apply runs.
        const Authored* stick;
        Vector2 side, from, to;
        float growth;
    };
    std::vector<Moved> sticks;
    for (const Authored& a : authored_) {
        RectTransform* rect = a.rect.Get();
        if (!rect || !a.stick.Get()) continue;
        const Vector2 side = Side(a.anchorMin, a.anchorMax);
        const Vector2 half = rect->sizeDelta * 0.5f;
        // Pinned to the left or bottom, a bigger stick moves right or up by its growth; to the right or
        // top, the other way.
        const Vector2 shift{-side.x * half.x * (k - 1), -side.y * half.y * (k - 1)};
        // With half sizes of 100, a scale of 1.5 and the bottom left corner, the shift is (50, 50)
        // and the growth 50.
        sticks.push_back({&a, side, a.position, a.position + shift, std::max(half.x, half.y) * (k - 1)});
    }

    for (const Authored& a : authored_) {
        RectTransform* rect = a.rect.Get();
        if (!rect) continue;
        Vector2 position = a.position;
        Vector3 scale = a.scale;
        if (a.stick.Get()) {
            scale = {a.scale.x * k, a.scale.y * k, a.scale.z};
            for (const Moved& m : sticks)
                if (m.stick == &a) position = m.to;
            a.stick->deadZone = std::clamp(s.deadZone, 0.f, 0.95f);
        } else {
            const Vector2 side = Side(a.anchorMin, a.anchorMax);
            for (const Moved& m : sticks) {
                // With that stick going from (100, 100) to (150, 150), a button at (250, 100) ends
                // at (350, 150): 200 from the centre instead of 150, still 50 outside the ring.
                if (!(m.side == side) || m.growth == 0) continue;
                Vector2 away = a.position - m.from;
                const float length = away.Magnitude();
                // A control exactly on the stick's centre has no direction; it takes the shift
                // alone.
                if (length > 0) away = away / length;
                position = position + (m.to - m.from) + away * m.growth;
            }
        }
        if (s.leftHanded && Side(a.anchorMin, a.anchorMax).y < 1) {
            // The two x anchors trade places so that min stays below max: 0 to 0.25 becomes 0.75
            // to 1.
            rect->anchorMin = Mirrored({a.anchorMax.x, a.anchorMin.y});
            rect->anchorMax = Mirrored({a.anchorMin.x, a.anchorMax.y});
            rect->pivot = Mirrored(a.pivot);
            position.x = -position.x;
        } else {
            rect->anchorMin = a.anchorMin;
            rect->anchorMax = a.anchorMax;
            rect->pivot = a.pivot;
        }
        rect->anchoredPosition = position;
        rect->entity().transform().SetLocalScale(scale);
    }

    CanvasGroup* group = group_.Get();
    const float alpha = authoredAlpha_ * std::clamp(s.opacity, 0.f, 1.f);
    // A group is added only once a fade is needed; from then on it is written on each call, so
    // full opacity comes back too.
    if (!group && alpha < 1) {
        group = entity().AddComponent<CanvasGroup>();
        group_ = group;
    }
    if (group) group->alpha = alpha;
}

}  // namespace mh
