#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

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

void ApplyGroup(const Entity& e, UiNode& node) {
    auto* g = e.GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) return;
    node.alpha *= std::clamp(g->alpha, 0.f, 1.f);
    node.interactable = node.interactable && g->interactable;
    node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
}

void VisitChildren(UiTree& tree, int index) {
    const UiNode parent = tree.nodes[size_t(index)];  // a copy: the list grows below
    const Entity& pe = *parent.entity;
    std::vector<std::pair<const RectTransform*, Rect>> slots;
    if (auto* layout = pe.GetComponent<VerticalLayout>(); layout && layout->enabled())
        slots = layout->Slots(parent.frame.local);
    Rect childClip = parent.clip;
    if (auto* list = pe.GetComponent<ScrollList>(); list && list->enabled())
        childClip = Intersect(parent.clip, parent.screen);

    size_t nextSlot = 0;
    for (Transform* t : pe.transform().children()) {
        Entity& child = t->entity();
        if (!child.activeSelf() || child.IsDestroyRequested()) continue;
        const Rect* slot = nullptr;
        if (const auto* rt = child.GetComponent<RectTransform>(); rt && !rt->ignoreLayout) {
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
    return tree;
}

UiHit HitTest(const World& world, Vector2 p) {
    std::vector<Canvas*> canvases = Canvas::RootCanvases(world);
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        UiTree tree = BuildUiTree(**c);
        for (size_t i = tree.nodes.size(); i-- > 0;) {
            const UiNode& n = tree.nodes[i];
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
            return hit;
        }
    }
    return {};
}

}  // namespace mh
