/*
 * Flattens a canvas's entities into a list of nodes, keeps that list while its inputs hold, and
 * finds what lies under a point. BuildUiTree walks the hierarchy depth first, handing clip, alpha
 * and input flags down from parent to child, then collects the components that draw or take
 * pointers. UiTreeCache reuses a tree only when both a version and a list of raw values match.
 * HitTest reads the nodes backwards and climbs their parent indices to find the controls.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <bit>

#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that only touch count as empty: x from 0 to 10 against x from 10 to 15 gives
    // width 0.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The first match in component order wins. The out parameter is written only when a target is
// found, so callers should initialise it.
PointerTarget* PointerTargetOn(const Entity& entity, Component** component) {
    for (const auto& c : entity.components()) {
        if (!c->enabled() || c->IsDestroyRequested()) continue;
        if (auto* t = dynamic_cast<PointerTarget*>(c.get())) {
            if (component) *component = c.get();
            return t;
        }
    }
    return nullptr;
}

namespace {

// Combines with what the node inherited, so the parent's values must be in place first. Alphas
// multiply (0.5 under 0.5 gives 0.25), and the flags can only be turned off: a group below cannot
// give back input that one above took away.
void ApplyGroup(const Entity& e, UiNode& node) {
    auto* g = e.GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) return;
    node.alpha *= std::clamp(g->alpha, 0.f, 1.f);
    node.interactable = node.interactable && g->interactable;
    node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
}

// Appends each child followed by its whole subtree, so a parent's index is smaller than its
// children's. Inactive entities and those about to be destroyed are left out with everything below
// them.
void VisitChildren(UiTree& tree, int index) {
    const UiNode parent = tree.nodes[size_t(index)];  // a copy: the list grows below
    const Entity& pe = *parent.entity;
    std::vector<std::pair<const RectTransform*, Rect>> slots;
    if (auto* layout = pe.GetComponent<VerticalLayout>(); layout && layout->enabled())
        slots = layout->Slots(parent.frame.local);
    Rect childClip = parent.clip;
    // A scroll list cuts its children, not itself, and nested lists narrow the clip further.
    if (auto* list = pe.GetComponent<ScrollList>(); list && list->enabled())
        childClip = Intersect(parent.clip, parent.screen);

    size_t nextSlot = 0;
    for (Transform* t : pe.transform().children()) {
        Entity& child = t->entity();
        if (!child.activeSelf() || child.IsDestroyRequested()) continue;
        const Rect* slot = nullptr;
        if (const auto* rt = child.GetComponent<RectTransform>(); rt && !rt->ignoreLayout) {
            // Continues after the last match, which relies on Slots listing the rectangles in
            // child order. A child without a slot leaves nextSlot where it was, so the next
            // sibling still finds its own.
            for (size_t i = nextSlot; i < slots.size(); ++i)
                if (slots[i].first == rt) {
                    slot = &slots[i].second;
                    nextSlot = i + 1;
                    break;
                }
        }
        UiNode node;
        node.entity = &child;
        // Without a layout slot the child works out its own place (anchors, or a layout that is off).
        node.frame = slot ? ChildFrame(parent.frame, pe, child, slot) : ChildFrame(parent.frame, pe, child);
        node.screen = node.frame.screen();
        node.clip = childClip;
        node.alpha = parent.alpha;
        node.interactable = parent.interactable;
        node.blocksRaycasts = parent.blocksRaycasts;
        node.parent = index;
        ApplyGroup(child, node);
        tree.nodes.push_back(node);
        VisitChildren(tree, int(tree.nodes.size() - 1));
    }
}

}  // namespace

UiTree BuildUiTree(const Canvas& canvas) {
    UiTree tree;
    tree.canvas = &canvas;
    UiNode root;
    root.entity = &canvas.entity();
    root.frame = canvas.RootFrame();
    root.screen = root.frame.screen();
    root.clip = root.screen;
    ApplyGroup(*root.entity, root);
    tree.nodes.push_back(root);
    VisitChildren(tree, 0);
    // Runs once the node list is complete, as the entries refer to nodes by index. Gather does not
    // record whether these components are enabled, so whoever reads the lists has to check that.
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const Entity& e = *tree.nodes[i].entity;
        for (const auto& c : e.components()) {
            if (auto* target = dynamic_cast<PointerTarget*>(c.get()))
                tree.controls.push_back(
                    {i, c.get(), target, dynamic_cast<Button*>(c.get()), dynamic_cast<TextInput*>(c.get())});
            if (auto* image = dynamic_cast<const Image*>(c.get())) {
                tree.parts.push_back({i, c.get(), image, nullptr});
            } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
                tree.parts.push_back({i, c.get(), nullptr, text});
            }
        }
        if (auto* field = e.GetComponent<TextInput>()) tree.fields.push_back(field);
    }
    return tree;
}

// --- The kept tree ------------------------------------------------------------------------------------

namespace {

// Flattens values of different types into 32-bit words, so that two frames can be compared with a
// single vector comparison.
struct Inputs {
    std::vector<uint32_t>& out;
    // Compares bits, not values: a NaN equals itself and does not force a rebuild on each call,
    // while 0 and -0 differ and cost one needless rebuild.
    void Add(float f) { out.push_back(std::bit_cast<uint32_t>(f)); }
    void Add(bool b) { out.push_back(b ? 1u : 0u); }
    void Add(int i) { out.push_back(uint32_t(i)); }
    void Add(Vector2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const void* p) {
        uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(p));
        out.push_back(uint32_t(bits));
        out.push_back(uint32_t(bits >> 32));
    }
    void Add(const ScrollList* list) {
        // The cast picks the plain pointer overload; without it this method would call itself
        // without end.
        Add(static_cast<const void*>(list));
        if (!list) return;
        Add(list->enabled());
        Add(static_cast<const void*>(list->content));
        Add(list->scrollOffset);
    }
};

}  // namespace

// Looks the components up once per build, so that Gather need not search for them on each call.
// Reads tree_, which must already be the new tree.
void UiTreeCache::Watch(const Canvas& canvas) {
    watched_.clear();
    for (const UiNode& node : tree_->nodes) {
        const Entity& e = *node.entity;
        watched_.push_back({&e, e.GetComponent<RectTransform>(), e.GetComponent<VerticalLayout>(),
                            e.GetComponent<ScrollList>(), e.GetComponent<CanvasGroup>()});
    }
    version_ = canvas.entity().subtreeVersion();
}

// Lists the values the frames, clips and groups depend on, in a fixed order. A new property that
// affects the tree has to be added here, or a change to it leaves the old tree in use. It reads
// the raw pointers in watched_, so they must still be alive when it is called.
void UiTreeCache::Gather(const Canvas& canvas, std::vector<uint32_t>& out) const {
    out.clear();
    Inputs in{out};
    const World& world = canvas.world();
    in.Add(world.screenWidth);
    in.Add(world.screenHeight);
    in.Add(world.screenSafeInsets.left);
    in.Add(world.screenSafeInsets.right);
    in.Add(world.screenSafeInsets.top);
    in.Add(world.screenSafeInsets.bottom);
    in.Add(world.screenReservedTop);
    in.Add(canvas.coversReservedTop);
    in.Add(canvas.referenceResolution);
    in.Add(int(canvas.scaleMode));
    in.Add(canvas.wholeScale);
    in.Add(Canvas::userScale().factor);
    in.Add(Canvas::userScale().smooth);
    // A scroll list above the canvas still moves the element it scrolls.
    for (const Entity* a = canvas.entity().parent(); a; a = a->parent())
        in.Add(a->GetComponent<ScrollList>());
    for (const Watched& w : watched_) {
        Vector3 scale = w.entity->transform().localScale();
        in.Add(scale.x);
        in.Add(scale.y);
        in.Add(scale.z);
        if (const RectTransform* r = w.rect) {
            in.Add(r->anchorMin);
            in.Add(r->anchorMax);
            in.Add(r->pivot);
            in.Add(r->anchoredPosition);
            in.Add(r->sizeDelta);
            in.Add(r->ignoreLayout);
        }
        if (const VerticalLayout* l = w.layout) {
            in.Add(l->enabled());
            in.Add(l->paddingLeft);
            in.Add(l->paddingRight);
            in.Add(l->paddingTop);
            in.Add(l->paddingBottom);
            in.Add(l->spacing);
            in.Add(l->stretchWidth);
            in.Add(l->fitHeight);
        }
        in.Add(w.scroll);
        if (const CanvasGroup* g = w.group) {
            in.Add(g->enabled());
            in.Add(g->alpha);
            in.Add(g->interactable);
            in.Add(g->blocksRaycasts);
        }
    }
}

std::shared_ptr<const UiTree> UiTreeCache::Get(const Canvas& canvas) {
    // Whatever changed below the canvas moved its version on, and a destroyed component or entity did so
    // before it went, so the pointers kept are only read while the version still holds.
    if (tree_ && version_ == canvas.entity().subtreeVersion()) {
        // The version says nothing of plain values such as an offset or an alpha, so those are
        // compared as well. scratch_ is a member so that its storage is reused from call to call.
        Gather(canvas, scratch_);
        if (scratch_ == inputs_) return tree_;
    }
    // A new object, not an update in place, because callers may still be walking the old one.
    tree_ = std::make_shared<const UiTree>(BuildUiTree(canvas));
    // Has to come before Gather, which walks watched_: with the old list it would read pointers
    // that may be gone and record values of the wrong entities.
    Watch(canvas);
    Gather(canvas, inputs_);
    return tree_;
}

UiHit HitTest(const World& world, Vector2 p) {
    std::vector<Canvas*> canvases = Canvas::RootCanvases(world);
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        std::shared_ptr<const UiTree> kept = (*c)->Tree();
        const UiTree& tree = *kept;
        // The index is tested before it is decremented, so an unsigned i stops cleanly: three
        // nodes are visited as 2, 1, 0.
        for (size_t i = tree.nodes.size(); i-- > 0;) {
            const UiNode& n = tree.nodes[i];
            // An element whose groups do not block raycasts is passed over, and the search goes on
            // to what lies beneath it.
            if (!n.blocksRaycasts || !Intersect(n.screen, n.clip).Contains(p)) continue;
            bool catches = PointerTargetOn(*n.entity) != nullptr;
            if (!catches) {
                auto* image = n.entity->GetComponent<Image>();
                catches = image && image->enabled() && image->raycastTarget;
            }
            if (!catches) continue;
            UiHit hit;
            hit.canvas = *c;
            hit.entity = n.entity;
            // Starts at the node that was hit, so a control there counts as its own target. With
            // an image on node 5, inside a button on node 4, inside a scroll list on node 2, the
            // hit has entity 5, target 4 and scrollTarget 2. A target that scrolls can fill both
            // places.
            for (int j = int(i); j >= 0; j = tree.nodes[size_t(j)].parent) {
                Component* component = nullptr;
                PointerTarget* t = PointerTargetOn(*tree.nodes[size_t(j)].entity, &component);
                if (!t) continue;
                if (!hit.target) {
                    hit.target = t;
                    hit.targetComponent = component;
                }
                if (!hit.scrollTarget && t->HandlesScroll()) {
                    hit.scrollTarget = t;
                    hit.scrollComponent = component;
                }
            }
            // Returns even when no target was found: an image that catches pointers shields the
            // controls beneath it and those of the canvases behind.
            return hit;
        }
    }
    return {};
}

}  // namespace mh
