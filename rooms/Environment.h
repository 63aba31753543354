#pragma once
// Marks a decorative sprite of a room's environment, so that room lighting fades it in with the room.
// Decorations under the room's environment entity are found only while that entity is active.

#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

class Environment : public Component {
public:
    // Authored: the decoration's drawer. One without a drawer is left out of the fades.
    SpriteRenderer* spriteDrawer = nullptr;

    void Fields(FieldVisitor& v) override { v("spriteDrawer", spriteDrawer); }
};

}  // namespace mh
