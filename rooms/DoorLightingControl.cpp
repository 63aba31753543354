/*
 * Gives a door's sprites a temporary material, fades it in and then hands them the shared lit
 * material. FadeInDoor starts one routine per drawer, and fading_ lists the drawers still waiting,
 * so that OnDisable can finish them early.
 */
#include "rooms/DoorLightingControl.h"

#include <algorithm>

#include "core/GameResources.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "rooms/Door.h"
#include "rooms/LightingFade.h"

namespace mh {

void DoorLightingControl::OnCreate() {
    door = entity().GetComponentInParent<Door>();
}

void DoorLightingControl::OnTriggerEnter(Collider2D& /*other*/) {
    FadeInDoor(door);
}

void DoorLightingControl::FadeInDoor(Door* /*door*/) {
    if (isLit) return;
    std::shared_ptr<Material> material = MakeVariableLitMaterial();
    // The walk starts at this component's own entity, whichever door is passed in, and goes up to
    // the root. Drawers on sibling entities are not reached.
    for (Entity* e = &entity(); e; e = e->parent()) {
        std::vector<SpriteRenderer*> drawers;
        e->GetComponents(drawers);
        for (SpriteRenderer* spriteDrawer : drawers) {
            fading_.push_back(spriteDrawer);
            StartRoutine(FadeInDoorRoutine(spriteDrawer, material));
        }
    }
    isLit = true;
}

Routine DoorLightingControl::FadeInDoorRoutine(SpriteRenderer* spriteDrawer,
                                               std::shared_ptr<Material> material) {
    // The drawer may be destroyed while the fade runs, so it is held weakly and looked up again
    // after the wait.
    Weak<SpriteRenderer> drawer = spriteDrawer;
    spriteDrawer->SetMaterial(material);
    co_await FadeInAlphaSlider(material);
    if (SpriteRenderer* d = drawer.Get()) {
        GiveLitMaterial(*d);
        // Entries whose drawer has gone are dropped in the same sweep.
        std::erase_if(fading_, [d](const Weak<SpriteRenderer>& w) { return w.Get() == d || !w; });
    }
}

void DoorLightingControl::OnDisable() {
    // isLit stays true, so the fade is not started again when the door comes back.
    for (const Weak<SpriteRenderer>& drawer : fading_)
        if (SpriteRenderer* d = drawer.Get()) GiveLitMaterial(*d);
    fading_.clear();
}

void DoorLightingControl::GiveLitMaterial(SpriteRenderer& spriteDrawer) const {
    GameResources* resources = GameResources::Instance();
    spriteDrawer.SetSharedMaterial(resources ? resources->litMaterial : nullptr);
}

}  // namespace mh
