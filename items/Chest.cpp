/*
 * Runs a chest as a state machine: UseItem acts on chestState, and UpdateChestState picks the next
 * state from whatever contents are left. Initialize stores the contents and enables the chest,
 * either at once or at the end of the MaterializeChest routine. Each collect method waits for a
 * faded-in item, then clears its own content field, destroys the item and calls UpdateChestState
 * again, so the content fields alone decide when the chest is empty. The item on show is held by
 * weak references, which are looked up afresh at each use.
 */
#include "items/Chest.h"

#include <utility>
#include <vector>

#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "combat/ActiveWeapon.h"
#include "combat/Health.h"
#include "combat/WeaponDetailsSO.h"
#include "core/GameResources.h"
#include "core/ReloadWeaponEvent.h"
#include "core/Settings.h"
#include "flow/GameManager.h"
#include "items/ChestItem.h"
#include "items/MaterializeEffect.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/ui/Text.h"
#include "player/Player.h"

namespace mh {

namespace {

// The bool that puts out the light of a chest with nothing left in it.
constexpr int kEmpty = StringToHash("empty");

// Null when there is no game manager, so callers test the result before using it.
Player* ThePlayer() {
    GameManager* gameManager = GameManager::Instance();
    return gameManager ? gameManager->GetPlayer() : nullptr;
}

// Takes a pointer to a member of GameResources, so callers can name a sound without first checking
// that the resources exist. Without resources or a sound manager nothing plays.
void Play(const AssetRef<const SoundEffectSO> GameResources::*sound) {
    GameResources* resources = GameResources::Instance();
    SoundEffectManager* sounds = SoundEffectManager::Instance();
    if (resources && sounds) sounds->PlaySoundEffect((resources->*sound).get());
}

}  // namespace

// Lists the authored values only; the contents arrive through Initialize and the component
// pointers through OnCreate.
void Chest::Fields(FieldVisitor& v) {
    v("materializeColor", materializeColor);
    v("materializeTime", materializeTime);
    v("itemSpawnPoint", itemSpawnPoint);
}

// A component that is not found leaves its pointer null, and the code that draws, animates or
// writes text tests for that.
void Chest::OnCreate() {
    animator = GetComponent<Animator>();
    spriteDrawer = GetComponent<SpriteRenderer>();
    materializeEffect = GetComponent<MaterializeEffect>();
    messageTextLabel = entity().GetComponentInChildren<Text>(true);
}

// The flag still being set while the routine no longer runs is the sign of a fade that was cut
// short. On a first enabling the flag is false and nothing happens.
void Chest::OnEnable() {
    // The room switching off stops the fade wherever it was; a chest left dissolving would never open.
    // Back on, it is there and usable.
    if (isMaterializing_ && !world().scheduler().IsRunning(materializeRoutine_)) {
        // The interrupted routine was to end on the lit material, so it is put back here by hand.
        if (GameResources* resources = GameResources::Instance(); resources && spriteDrawer)
            spriteDrawer->SetSharedMaterial(resources->litMaterial);
        // Cleared so that a later enabling does not repeat this repair.
        isMaterializing_ = false;
        EnableChest();
    }
}

void Chest::Initialize(bool shouldMaterialize, int healthPercentToSpawn,
                       const WeaponDetailsSO* weaponDetailsToSpawn, int ammoPercentToSpawn) {
    healthPercent = healthPercentToSpawn;
    weaponDetails = weaponDetailsToSpawn;
    ammoPercent = ammoPercentToSpawn;
    if (shouldMaterialize) {
        // Set before the routine starts, because the routine clears it at its end. Setting it
        // afterwards could leave it true if the routine finished without waiting.
        isMaterializing_ = true;
        materializeRoutine_ = StartRoutine(MaterializeChest());
    } else {
        EnableChest();
    }
}

// Without GameResources there is no shader to fade with, so the wait is skipped and the chest
// becomes usable straight away.
Routine Chest::MaterializeChest() {
    GameResources* resources = GameResources::Instance();
    std::vector<SpriteRenderer*> sprites;
    if (spriteDrawer) sprites.push_back(spriteDrawer);
    if (resources)
        co_await MaterializeEffect::MaterializeRoutine(resources->materializeShader, materializeColor,
                                                       materializeTime, sprites, resources->litMaterial);
    isMaterializing_ = false;
    EnableChest();
}

// Both the instant and the faded path end here; nothing in the class sets isEnabled back to false.
void Chest::EnableChest() {
    isEnabled = true;
}

// One use takes one step. Opening changes chestState, but the switch is not run again, so the item
// just revealed needs a further use.
void Chest::UseItem() {
    if (!isEnabled) return;
    switch (chestState) {
        case ChestState::closed:
            OpenChest();
            break;
        case ChestState::healthItem:
            CollectHealthItem();
            break;
        case ChestState::ammoItem:
            CollectAmmoItem();
            break;
        case ChestState::weaponItem:
            CollectWeaponItem();
            break;
        case ChestState::empty:
            break;
    }
}

void Chest::OpenChest() {
    if (animator) animator->SetBool(Settings::use, true);
    Play(&GameResources::chestOpen);
    // The held weapon is dropped before the state is chosen, so a chest whose only content was
    // that weapon goes straight to empty.
    if (weaponDetails)
        if (Player* player = ThePlayer(); player && player->IsWeaponHeldByPlayer(weaponDetails))
            weaponDetails = nullptr;
    UpdateChestState();
}

// Tests the contents in a fixed order and shows the first one left. With health 20, ammunition 0
// and a weapon, opening gives healthItem; collecting sets health to 0, ammunition is skipped,
// weaponItem follows, and then empty.
void Chest::UpdateChestState() {
    if (healthPercent != 0) {
        chestState = ChestState::healthItem;
        InstantiateHealthItem();
    } else if (ammoPercent != 0) {
        chestState = ChestState::ammoItem;
        InstantiateAmmoItem();
    } else if (weaponDetails) {
        chestState = ChestState::weaponItem;
        InstantiateWeaponItem();
    } else {
        chestState = ChestState::empty;
        if (animator && animator->HasParameter(kEmpty)) animator->SetBool(kEmpty, true);
    }
}

// Both references are cleared first, so when no prefab is available they read as null and not as
// the previous item.
void Chest::InstantiateItem() {
    GameResources* resources = GameResources::Instance();
    chestItemEntity = nullptr;
    chestItem = nullptr;
    if (!resources || !resources->chestItemPrefab) return;
    Entity* item = world().Instantiate(*resources->chestItemPrefab, &entity());
    chestItemEntity = item;
    chestItem = item->GetComponent<ChestItem>();
}

void Chest::ShowItem(const Sprite* icon, std::string caption) {
    InstantiateItem();
    ChestItem* item = chestItem.Get();
    if (!item) return;
    // The authored child gives the place if there is one, otherwise the item appears at the
    // chest's own position.
    Vector3 at = itemSpawnPoint ? itemSpawnPoint->transform().position() : transform().position();
    item->Initialize(icon, std::move(caption), at, materializeColor);
}

void Chest::InstantiateHealthItem() {
    GameResources* resources = GameResources::Instance();
    ShowItem(resources ? resources->heartIcon : nullptr, std::to_string(healthPercent) + "%");
}

void Chest::InstantiateAmmoItem() {
    GameResources* resources = GameResources::Instance();
    ShowItem(resources ? resources->bulletIcon : nullptr, std::to_string(ammoPercent) + "%");
}

// Needs a non-null weaponDetails; UpdateChestState calls it only in the branch that has tested
// this.
void Chest::InstantiateWeaponItem() {
    ShowItem(weaponDetails->weaponSprite, weaponDetails->weaponName);
}

// Null covers both no item and one still fading in. The collect methods return on null before
// touching the contents, so a use that comes too early loses nothing.
ChestItem* Chest::CollectableItem() const {
    ChestItem* item = chestItem.Get();
    return item && item->isItemMaterialized ? item : nullptr;
}

void Chest::CollectHealthItem() {
    if (!CollectableItem()) return;
    if (Player* player = ThePlayer(); player && player->health) player->health->AddHealth(healthPercent);
    Play(&GameResources::healthPickup);
    // Must be zero before UpdateChestState, or the same health item would be shown again.
    healthPercent = 0;
    DestroyItem();
    UpdateChestState();
}

void Chest::CollectAmmoItem() {
    if (!CollectableItem()) return;
    // The top-up goes to the weapon in hand at the moment of collecting, not the one held when the
    // chest was opened.
    if (Player* player = ThePlayer(); player && player->reloadWeaponEvent && player->activeWeapon)
        player->reloadWeaponEvent->CallReloadWeaponEvent(player->activeWeapon->GetCurrentWeapon(),
                                                         ammoPercent);
    Play(&GameResources::ammoPickup);
    ammoPercent = 0;
    DestroyItem();
    UpdateChestState();
}

void Chest::CollectWeaponItem() {
    if (!CollectableItem()) return;
    // Checked again although OpenChest did so, since the player may have gained this weapon in the
    // meantime.
    if (Player* player = ThePlayer(); player && player->IsWeaponHeldByPlayer(weaponDetails)) {
        // An earlier message still waiting would otherwise wake up and clear the new text before
        // its time.
        if (messageRoutine_) StopRoutine(messageRoutine_);
        messageRoutine_ = StartRoutine(DisplayMessage(weaponAlreadyEquippedMessage, messageDisplayTime));
    } else if (player) {
        player->AddWeaponToPlayer(weaponDetails);
        Play(&GameResources::weaponPickup);
    }
    // The weapon leaves the chest whether it was added or refused, so the chest can move on to
    // empty.
    weaponDetails = nullptr;
    DestroyItem();
    UpdateChestState();
}

void Chest::DestroyItem() {
    if (Entity* item = chestItemEntity.Get()) Destroy(item);
    chestItemEntity = nullptr;
    chestItem = nullptr;
}

// The text is taken by value because the routine goes on after the caller has returned and needs
// its own string.
Routine Chest::DisplayMessage(std::string messageText, float displayTime) {
    if (messageTextLabel) messageTextLabel->text = std::move(messageText);
    co_await WaitSeconds{displayTime};
    if (messageTextLabel) messageTextLabel->text.clear();
}

}  // namespace mh
