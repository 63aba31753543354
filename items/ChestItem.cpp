/*
 * Fades one item in and opens it for collection at the end. Initialize resets the item and starts
 * MaterializeItem; FinishMaterialize completes it, called by that routine or by OnEnable after an
 * interrupted fade. caption_ keeps the text outside the routine so that either path can show it.
 */
#include "items/ChestItem.h"

#include <utility>

#include "core/GameResources.h"
#include "items/MaterializeEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Text.h"

namespace mh {

void ChestItem::OnCreate() {
    spriteDrawer = entity().GetComponentInChildren<SpriteRenderer>(true);
    textLabel = entity().GetComponentInChildren<Text>(true);
    materializeEffect = GetComponent<MaterializeEffect>();
}

void ChestItem::OnEnable() {
    // The room switching off stops the fade wherever it was and would leave the item dissolving and out
    // of reach for good: back on, it is simply there.
    if (isMaterializing_ && !world().scheduler().IsRunning(materializeRoutine_)) FinishMaterialize();
}

void ChestItem::Initialize(const Sprite* sprite, std::string text, Vector3 spawnPosition,
                           Color materializeColor) {
    if (spriteDrawer) spriteDrawer->sprite = sprite;
    transform().SetPosition(spawnPosition);
    // Stops a fade left from an earlier call, which would otherwise finish early and mark the new
    // item as collectable.
    if (materializeRoutine_) StopRoutine(materializeRoutine_);
    isItemMaterialized = false;
    if (textLabel) textLabel->text.clear();
    // Copied before text is moved into the routine below; after the move its value could not be
    // relied on.
    caption_ = text;
    isMaterializing_ = true;
    materializeRoutine_ = StartRoutine(MaterializeItem(materializeColor, std::move(text)));
}

Routine ChestItem::MaterializeItem(Color materializeColor, std::string text) {
    GameResources* resources = GameResources::Instance();
    std::vector<SpriteRenderer*> sprites;
    if (spriteDrawer) sprites.push_back(spriteDrawer);
    // Without GameResources there is no wait, and the item is finished at once.
    if (resources)
        co_await MaterializeEffect::MaterializeRoutine(resources->materializeShader, materializeColor,
                                                       materializeTime, sprites, resources->litMaterial);
    caption_ = std::move(text);
    FinishMaterialize();
}

void ChestItem::FinishMaterialize() {
    // Sets the lit material here too, because on the OnEnable path the effect never reached its
    // own end.
    if (GameResources* resources = GameResources::Instance(); resources && spriteDrawer)
        spriteDrawer->SetSharedMaterial(resources->litMaterial);
    isMaterializing_ = false;
    isItemMaterialized = true;
    if (textLabel) textLabel->text = caption_;
}

}  // namespace mh
