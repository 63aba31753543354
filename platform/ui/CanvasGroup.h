#pragma once
// Opacity and input for a whole branch of an interface: alpha multiplies down the tree (a group at 0.5
// inside one at 0.5 draws at 0.25), a non-interactable group turns off every control below it, and a group
// that does not block pointers lets them through to whatever lies underneath.

#include "platform/runtime/Component.h"

namespace mh {

class Entity;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Fields(FieldVisitor& v) override;
};

// The product of the enabled groups' alphas on the entity and above it.
float GroupAlpha(const Entity& entity);
// False when an enabled group on the entity or above it is not interactable.
bool GroupsAllowInteraction(const Entity& entity);

}  // namespace mh
