#pragma once
// A chest made by a chest spawner with up to three contents: health (a percentage of the player's starting
// health), ammunition (a top-up of the weapon in hand, as a percentage of its capacity) and a weapon. The
// player uses it by standing near and pressing use (IUseable): the first use opens it, then each content
// rises out of it in turn as a chest item (health, ammunition, weapon), and each further use collects the
// one shown once it has faded in, until the chest is empty. An empty chest stays open in the room.
//
// A chest that appears after a fight fades in first (materializeTime seconds in materializeColor) and
// reacts to nothing until then. A weapon the player already carries is never offered; one picked up
// elsewhere while its item was showing is not added twice ("WEAPON\nALREADY\nEQUIPPED" shows instead).
//
// The template carries an Animator (bool "use": the chest shows itself open; bool "empty": the light
// goes out of it once nothing is left), a SpriteRenderer, a MaterializeEffect, a collider the player's
// use reaches, a child for itemSpawnPoint and a world-space Text for the message (on the root or below).

#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"
#include "player/IUseable.h"

namespace mh {

class Animator;
class ChestItem;
class Entity;
class MaterializeEffect;
class SpriteRenderer;
class Text;
struct Sprite;
struct WeaponDetailsSO;

enum class ChestState { closed = 0, healthItem = 1, ammoItem = 2, weaponItem = 3, empty = 4 };

class Chest : public Component, public IUseable {
public:
    // Authored: the glow of the chest's and its items' fade-in (may exceed 1), the chest's own fade-in
    // time, and the child where items appear.
    Color materializeColor{1, 1, 1, 1};
    float materializeTime = 3;
    Entity* itemSpawnPoint = nullptr;
    // The contents left: 0 and null for none.
    int healthPercent = 0;
    const WeaponDetailsSO* weaponDetails = nullptr;
    int ammoPercent = 0;
    Animator* animator = nullptr;
    SpriteRenderer* spriteDrawer = nullptr;
    MaterializeEffect* materializeEffect = nullptr;
    // Uses count only while true.
    bool isEnabled = false;
    ChestState chestState = ChestState::closed;
    // The item on show and its component, if any.
    Weak<Entity> chestItemEntity;
    Weak<ChestItem> chestItem;
    Text* messageTextLabel = nullptr;

    static constexpr const char* weaponAlreadyEquippedMessage = "WEAPON\nALREADY\nEQUIPPED";
    static constexpr float messageDisplayTime = 5.f;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;

    // Stores the contents; a chest that materializes becomes usable when its fade-in ends, any other at
    // once.
    void Initialize(bool shouldMaterialize, int healthPercent, const WeaponDetailsSO* weaponDetails,
                    int ammoPercent);
    void UseItem() override;
    // For whatever goes looking for chests to open (the bot): true while the chest is closed and reacts to
    // use. It stands at transform().position(); the player's use reaches it from 2 units away. chestState
    // and isEnabled tell the rest (empty: nothing left to take).
    bool IsOpenable() const { return isEnabled && chestState == ChestState::closed; }

private:
    Routine MaterializeChest();
    void EnableChest();
    void OpenChest();
    void UpdateChestState();
    void InstantiateItem();
    void InstantiateHealthItem();
    void InstantiateAmmoItem();
    void InstantiateWeaponItem();
    void ShowItem(const Sprite* icon, std::string caption);
    // The item shown, when it has faded in; null otherwise.
    ChestItem* CollectableItem() const;
    void CollectHealthItem();
    void CollectAmmoItem();
    void CollectWeaponItem();
    void DestroyItem();
    Routine DisplayMessage(std::string messageText, float messageDisplayTime);

    RoutineHandle materializeRoutine_;
    RoutineHandle messageRoutine_;
    bool isMaterializing_ = false;
};

}  // namespace mh
