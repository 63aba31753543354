/*
 * Exposes the preview's drawers and animator to the field visitor under their member names, so a
 * template can set them as data.
 */
#include "ui/PlayerSelectionUI.h"

#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void PlayerSelectionUI::Fields(FieldVisitor& v) {
    v("playerHandDrawer", playerHandDrawer);
    v("playerHandNoWeaponDrawer", playerHandNoWeaponDrawer);
    v("playerWeaponDrawer", playerWeaponDrawer);
    v("animator", animator);
}

}  // namespace mh
