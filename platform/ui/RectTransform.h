#pragma once
// The rectangle of an interface element inside its parent's rectangle, in canvas units (see Canvas.h).
//
// The anchors pick two points of the parent's rectangle (anchorMin, anchorMax: 0 … 1 across and up). Equal
// anchors pin the element to a point; different ones stretch it with the parent:
//   size            = (anchorMax point − anchorMin point) + sizeDelta
//   pivot position  = the anchors' point at the pivot's share + anchoredPosition
// The pivot (0 … 1 inside the element) is also what the entity's local scale scales about; the scale
// carries on to everything inside. Interface elements ignore the transform's local position and rotation:
// anchoredPosition is where an element is.
//
// A parent with a VerticalLayout places its children itself, and a ScrollList moves its content; an entity
// without a RectTransform inside a canvas takes its parent's rectangle as its own.

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Entity;

// Where an element is on the screen: its rectangle in local units around the pivot, and how local units
// map to screen pixels (origin lower-left). Negative scales mirror.
struct UiFrame {
    Vector2 origin{};     // the pivot, screen pixels
    Vector2 scale{1, 1};  // screen pixels per local unit
    Rect local{};         // relative to the pivot

    Vector2 ToScreen(Vector2 p) const { return {origin.x + p.x * scale.x, origin.y + p.y * scale.y}; }
    Vector2 ToLocal(Vector2 screen) const {
        return {scale.x != 0 ? (screen.x - origin.x) / scale.x : 0,
                scale.y != 0 ? (screen.y - origin.y) / scale.y : 0};
    }
    // A local rectangle on the screen (normalised, so mirrored rectangles keep a positive size).
    Rect ToScreen(Rect r) const;
    Rect screen() const { return ToScreen(local); }
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    // A parent's VerticalLayout leaves this element where its own anchors put it.
    bool ignoreLayout = false;

    void Fields(FieldVisitor& v) override;

    // The element's frame as things stand, worked out through its parents up to the canvas.
    UiFrame Frame() const;
    Rect ScreenRect() const { return Frame().screen(); }
    Vector2 ScreenCenter() const;
    // Width and height in local units.
    Vector2 Size() const;
    // Moves the element so that its pivot lands on a screen point (through anchoredPosition; an element
    // placed by a layout does not move).
    void SetScreenPosition(Vector2 screenPixels);
    // Fills the parent exactly.
    void Stretch();
};

// The frame of any entity inside a canvas (the screen for a canvas itself; an entity outside every canvas
// gets a frame of its own rectangle around the screen's origin).
UiFrame FrameOf(const Entity& entity);
// The frame of child inside its parent's frame. slot, when given, is where the parent's layout puts it
// (the tree walk works the slots out once for all children); otherwise the layout is asked here.
UiFrame ChildFrame(const UiFrame& parentFrame, const Entity& parent, const Entity& child,
                   const Rect* slot = nullptr);

}  // namespace mh
