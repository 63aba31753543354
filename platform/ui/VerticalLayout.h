#pragma once
// Stacks its children top to bottom: each child (active, with a RectTransform, not ignoring layout) takes
// its own height (sizeDelta.y, or its own fitted height when it is a layout too) and, with stretchWidth,
// the full width inside the padding; children keep their local scale. With fitHeight the element's own
// height becomes its children's total, so a list's content grows with its rows.

#include <utility>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Entity;
class RectTransform;

class VerticalLayout : public Component {
public:
    float paddingLeft = 0;
    float paddingRight = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    float spacing = 0;
    bool stretchWidth = true;
    bool fitHeight = true;

    void Fields(FieldVisitor& v) override;

    // The children it places, in order.
    std::vector<RectTransform*> LayoutChildren() const;
    // Padding plus the children's heights and the spacing between them, local units.
    float ContentHeight() const;
    // Where each child goes, in this element's local rectangle (relative to its pivot).
    std::vector<std::pair<const RectTransform*, Rect>> Slots(Rect ownLocal) const;
};

// The height an element asks for: its fitted height when it is a fitting layout, otherwise sizeDelta.y.
float PreferredHeight(const RectTransform& element);

}  // namespace mh
