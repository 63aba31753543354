#pragma once
// A canvas's elements as one frame sees them, in tree order (a parent before its children, siblings in
// order): each with its frame, its clip, its group alpha and whether it takes input. Drawing walks it
// forwards; pointers are matched against it backwards (what is drawn last is on top).

#include <vector>

#include "platform/runtime/Math.h"
#include "platform/ui/RectTransform.h"

namespace mh {

class Canvas;
class Component;
class Entity;
class PointerTarget;
class World;

struct UiNode {
    Entity* entity = nullptr;
    UiFrame frame;
    Rect screen;               // the element's rectangle, screen pixels
    Rect clip;                 // where it may draw and be pointed at, screen pixels
    float alpha = 1;           // groups on it and above
    bool interactable = true;  // groups allow input
    bool blocksRaycasts = true;
    int parent = -1;  // index of the parent's node; -1 for the canvas itself
};

struct UiTree {
    const Canvas* canvas = nullptr;
    std::vector<UiNode> nodes;  // nodes[0] is the canvas
};

UiTree BuildUiTree(const Canvas& canvas);

// The screen-pixel intersection of two rectangles (empty: zero size).
Rect Intersect(Rect a, Rect b);

// The enabled pointer target among an entity's components, and its component.
PointerTarget* PointerTargetOn(const Entity& entity, Component** component = nullptr);

// What a pointer at a screen point lands on, over every canvas: the topmost element that catches pointers
// (a control, or an image with raycastTarget), the nearest control at or above it, and the nearest
// control above it that scrolls.
struct UiHit {
    const Canvas* canvas = nullptr;
    Entity* entity = nullptr;
    PointerTarget* target = nullptr;
    Component* targetComponent = nullptr;
    PointerTarget* scrollTarget = nullptr;
    Component* scrollComponent = nullptr;
    explicit operator bool() const { return entity != nullptr; }
};
UiHit HitTest(const World& world, Vector2 screenPixels);

}  // namespace mh
