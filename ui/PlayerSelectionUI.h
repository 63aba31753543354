#pragma once
// The parts of a character preview in the character selector (the template GameResources'
// playerSelectionPrefab): the drawers of the hand holding the weapon, of the free hand and of the weapon,
// and the animator that plays the character. The selector fills them; this component does nothing itself.

#include "platform/runtime/Component.h"

namespace mh {

class Animator;
class SpriteRenderer;

class PlayerSelectionUI : public Component {
public:
    SpriteRenderer* playerHandDrawer = nullptr;
    SpriteRenderer* playerHandNoWeaponDrawer = nullptr;
    SpriteRenderer* playerWeaponDrawer = nullptr;
    Animator* animator = nullptr;

    void Fields(FieldVisitor& v) override;
};

}  // namespace mh
