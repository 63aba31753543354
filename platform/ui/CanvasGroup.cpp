/*
 * Both queries walk from the element itself up through its parents and skip disabled groups;
 * nothing is cached, so a call costs one component lookup per level.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void CanvasGroup::Fields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
}

float GroupAlpha(const Entity& entity) {
    float alpha = 1;
    // Clamping before multiplying keeps a group's alpha above 1 from undoing a parent's fade: 2
    // inside 0.5 gives 0.5, not 1.
    for (const Entity* e = &entity; e; e = e->parent())
        if (auto* g = e->GetComponent<CanvasGroup>(); g && g->enabled())
            alpha *= std::clamp(g->alpha, 0.f, 1.f);
    return alpha;
}

bool GroupsAllowInteraction(const Entity& entity) {
    for (const Entity* e = &entity; e; e = e->parent())
        if (auto* g = e->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

}  // namespace mh
