#pragma once
// A canvas's elements as one frame sees them, in tree order (a parent before its children, siblings in
// order): each with its frame, its clip, its group alpha and whether it takes input. Drawing walks it
// forwards; pointers are matched against it backwards (what is drawn last is on top).
//
// A canvas keeps its tree from frame to frame (UiTreeCache, Canvas::Tree) and builds it again only when
// something it is made of has changed.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/Math.h"
#include "platform/ui/RectTransform.h"

namespace mh {

class Button;
class Canvas;
class CanvasGroup;
class Component;
class Entity;
class Image;
class PointerTarget;
class ScrollList;
class Text;
class TextInput;
class VerticalLayout;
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

// A component of a node that takes pointers, whether or not it is enabled this frame.
struct UiControl {
    size_t node = 0;
    Component* component = nullptr;
    PointerTarget* target = nullptr;
    Button* button = nullptr;    // the same component, when it is a Button
    TextInput* field = nullptr;  // the same component, when it is a text field
};

// A component of a node that draws (an Image or a Text), whether or not it is enabled this frame.
struct UiPart {
    size_t node = 0;
    const Component* component = nullptr;
    const Image* image = nullptr;
    const Text* text = nullptr;
};

struct UiTree {
    const Canvas* canvas = nullptr;
    std::vector<UiNode> nodes;  // nodes[0] is the canvas
    // In tree order, and in component order on each node.
    std::vector<UiControl> controls;
    std::vector<UiPart> parts;
    std::vector<const TextInput*> fields;  // the text field of each node that has one
};

UiTree BuildUiTree(const Canvas& canvas);

// One canvas's tree, kept while nothing it is made of changes: the entities, components and activation
// below the canvas (their subtree version), the screen size, the canvas's settings and the player's
// interface scale (Canvas::SetUserScale), and the values the frames are worked out from (rectangles,
// scales, layouts, scroll offsets, groups, on the nodes and on the scroll lists above the canvas), which
// it compares on each call. A tree handed out stays valid while it is held, even when a later call builds
// a new one.
class UiTreeCache {
public:
    std::shared_ptr<const UiTree> Get(const Canvas& canvas);

private:
    struct Watched {
        const Entity* entity = nullptr;
        const RectTransform* rect = nullptr;
        const VerticalLayout* layout = nullptr;
        const ScrollList* scroll = nullptr;
        const CanvasGroup* group = nullptr;
    };
    void Watch(const Canvas& canvas);
    void Gather(const Canvas& canvas, std::vector<uint32_t>& out) const;

    std::shared_ptr<const UiTree> tree_;
    uint64_t version_ = 0;
    std::vector<Watched> watched_;
    std::vector<uint32_t> inputs_, scratch_;
};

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
