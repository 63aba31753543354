/*
 * Switches an interface rectangle between its remembered place and that place's mirror image,
 * working each time from the stored copy and not from the rectangle's current values.
 */
#include "ui/HandedMirror.h"

#include "platform/runtime/Entity.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void HandedMirror::Apply(bool leftHanded) {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    if (!remembered_) {
        remembered_ = true;
        anchorMin_ = rect->anchorMin;
        anchorMax_ = rect->anchorMax;
        pivot_ = rect->pivot;
        position_ = rect->anchoredPosition;
    }
    if (!leftHanded) {
        rect->anchorMin = anchorMin_;
        rect->anchorMax = anchorMax_;
        rect->pivot = pivot_;
        rect->anchoredPosition = position_;
        return;
    }
    // The two x anchors trade places as they are reflected, which keeps the minimum at or below
    // the maximum: 0.7 to 0.9 becomes 0.1 to 0.3.
    rect->anchorMin = {1 - anchorMax_.x, anchorMin_.y};
    rect->anchorMax = {1 - anchorMin_.x, anchorMax_.y};
    rect->pivot = {1 - pivot_.x, pivot_.y};
    rect->anchoredPosition = {-position_.x, position_.y};
}

}  // namespace mh
