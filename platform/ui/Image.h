#pragma once
// A picture or a plain coloured rectangle filling its element's rectangle. Buttons tint their image by
// state; the tint multiplies the authored colour without changing it.

#include "platform/render/Sprite.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Image : public Component {
public:
    const Sprite* sprite = nullptr;  // none: a plain rectangle in the colour
    Color color = Color::White();
    // Whether the image catches pointers (keeping them from what lies below). Off by default, so
    // decoration and overlays never swallow a touch meant for a stick or the game.
    bool raycastTarget = false;

    void Fields(FieldVisitor& v) override;

    void SetTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    // The colour it is drawn in: the colour times the tint (before group alpha).
    Color drawColor() const {
        return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    }

private:
    Color tint_ = Color::White();
};

}  // namespace mh
