// The chest from its template, used as the player's use action does: every mix of contents shown and
// collected in turn, uses during fade-ins ignored, a weapon already held, and fades cut short by the room
// switching off.

#include "items/Chest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ItemFixtures.h"
#include "audio/SoundEffectSO.h"
#include "combat/ActiveWeapon.h"
#include "combat/Health.h"
#include "combat/WeaponDetailsSO.h"
#include "core/GameResources.h"
#include "core/ReloadWeaponEvent.h"
#include "core/Settings.h"
#include "items/ChestItem.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/ui/Text.h"
#include "player/Player.h"

namespace mh {
namespace {

// Gives each test a player to open chests with, and records every reload event, which is how
// collected ammunition shows itself.
class ChestTest : public test::ItemTest {
protected:
    ChestTest() {
        resources = GameResources::Instance();
        rifle = Assets::Load<WeaponDetailsSO>("data/weapons/Rifle.json");
        pistol = Assets::Load<WeaponDetailsSO>("data/weapons/Pistol.json");
        player->reloadWeaponEvent->OnReloadWeapon.Subscribe(this, &ChestTest::OnReload);
    }
    ~ChestTest() override {
        // The handler and its list belong to this fixture, so it is taken off the event before
        // they are destroyed. The base class is torn down later, so the player is still there.
        player->reloadWeaponEvent->OnReloadWeapon.Unsubscribe(this, &ChestTest::OnReload);
    }

    // A chest in the open, under its own parent (the room's place in the tree).
    Chest* MakeChest(bool materialize, int health, const WeaponDetailsSO* weapon, int ammo) {
        // Every call makes a new parent and overwrites the field, so parent belongs to the latest
        // chest. Earlier chests stay in the world.
        parent = world.CreateEntity("ChestRoom");
        Entity* e = world.Instantiate(*Assets::Load<Prefab>("templates/items/Chest.json"), parent);
        auto* chest = e->GetComponent<Chest>();
        chest->Initialize(materialize, health, weapon, ammo);
        Frame();
        return chest;
    }
    static ChestItem* Item(Chest* chest) { return chest->chestItem.Get(); }
    static std::string Caption(Chest* chest) {
        ChestItem* item = Item(chest);
        return item && item->textLabel ? item->textLabel->text : "(no item)";
    }
    void OnReload(ReloadWeaponEvent&, const ReloadWeaponEventArgs& args) { reloads.push_back(args); }

    GameResources* resources = nullptr;
    const WeaponDetailsSO* rifle = nullptr;
    const WeaponDetailsSO* pistol = nullptr;
    Entity* parent = nullptr;
    std::vector<ReloadWeaponEventArgs> reloads;
};

TEST_F(ChestTest, EveryMixIsShownAndCollectedHealthFirstThenAmmunitionThenTheWeapon) {
    Health* health = player->health;
    // The three low bits choose the contents: 1 for health, 2 for ammunition, 4 for a weapon. Mix
    // 5 is health and a weapon, and mix 0 is an empty chest.
    for (int mix = 0; mix < 8; ++mix) {
        const int healthPercent = mix & 1 ? 25 : 0, ammoPercent = mix & 2 ? 40 : 0;
        // Each weapon offered is one the player does not hold yet.
        const WeaponDetailsSO* weapon = nullptr;
        // Takes the first weapon in the list that the player lacks. Collected weapons stay with
        // the player from mix to mix, so mixes 4 to 7 need a different one each time.
        if (mix & 4)
            for (const char* name : {"Rifle", "Laser", "Staff", "SMG", "Shotgun"})
                if (auto* w = Assets::Load<WeaponDetailsSO>("data/weapons/" + std::string(name) + ".json");
                    !weapon && !player->IsWeaponHeldByPlayer(w))
                    weapon = w;
        SCOPED_TRACE("health " + std::to_string(healthPercent) + ", ammunition " +
                     std::to_string(ammoPercent) + ", " + (weapon ? weapon->weaponName : "no weapon"));
        Chest* chest = MakeChest(false, healthPercent, weapon, ammoPercent);
        ASSERT_TRUE(chest->isEnabled);
        EXPECT_EQ(chest->chestState, ChestState::closed);

        struct Shown {
            ChestState state;
            const Sprite* icon;
            std::string caption;
        };
        // Filled in the order in which the chest must offer its contents. For mix 0 it stays
        // empty, and the first use must lead straight to the empty state.
        std::vector<Shown> expected;
        if (healthPercent) expected.push_back({ChestState::healthItem, resources->heartIcon, "25%"});
        if (ammoPercent) expected.push_back({ChestState::ammoItem, resources->bulletIcon, "40%"});
        if (weapon) expected.push_back({ChestState::weaponItem, weapon->weaponSprite, weapon->weaponName});

        // The first use opens the chest and shows the first content. Each later use collects what
        // is shown and moves on, which the state check at the top of the loop confirms.
        chest->UseItem();
        EXPECT_TRUE(chest->animator->GetBool(Settings::use));
        for (const Shown& shown : expected) {
            ASSERT_EQ(chest->chestState, shown.state);
            ASSERT_NE(Item(chest), nullptr);
            EXPECT_EQ(Item(chest)->spriteDrawer->sprite, shown.icon);
            EXPECT_FALSE(Item(chest)->isItemMaterialized);
            EXPECT_EQ(Caption(chest), "") << "no caption before the fade-in ends";
            // A use half a second in is ignored.
            Frames(kSecond / 2);
            chest->UseItem();
            EXPECT_EQ(chest->chestState, shown.state);
            // The other half of the one-second fade-in, with two frames to spare.
            Frames(kSecond / 2 + 2);
            ASSERT_TRUE(Item(chest)->isItemMaterialized);
            EXPECT_EQ(Caption(chest), shown.caption);

            // Reset before each collection, so any other value afterwards comes from the item just
            // taken. The sizes noted below serve the same purpose for reloads and weapons.
            health->currentHealth = 10;
            size_t reloadsBefore = reloads.size();
            size_t weaponsBefore = player->weaponList.size();
            chest->UseItem();
            const int start = health->GetStartingHealth();
            // Healing adds a quarter of the starting health, rounded to a whole number and capped
            // at the starting health. With a starting health of 100, 10 becomes 35. Ammunition and
            // weapons must leave it at 10.
            EXPECT_EQ(health->currentHealth, shown.state == ChestState::healthItem
                                                 ? std::min(10 + int(std::nearbyint(start * 0.25)), start)
                                                 : 10);
            EXPECT_EQ(reloads.size(), reloadsBefore + (shown.state == ChestState::ammoItem ? 1 : 0));
            if (shown.state == ChestState::ammoItem) {
                EXPECT_EQ(reloads.back().topUpAmmoPercent, 40);
                // The ammunition goes to the weapon in hand at that moment.
                EXPECT_EQ(reloads.back().weapon, player->activeWeapon->GetCurrentWeapon());
            }
            EXPECT_EQ(player->weaponList.size(),
                      weaponsBefore + (shown.state == ChestState::weaponItem ? 1 : 0));
            Frame();
        }
        EXPECT_EQ(chest->chestState, ChestState::empty);
        EXPECT_EQ(Item(chest), nullptr);
        EXPECT_EQ(chest->entity().GetComponentInChildren<ChestItem>(true), nullptr);
        EXPECT_TRUE(chest->animator->GetBool("empty"));
        // Using an empty chest again must change nothing.
        chest->UseItem();
        EXPECT_EQ(chest->chestState, ChestState::empty);
        if (weapon) {
            EXPECT_TRUE(player->IsWeaponHeldByPlayer(weapon));
        }
    }
}

// Covers both moments at which a weapon can turn out to be held: when the chest is opened, and
// between its being shown and being collected.
TEST_F(ChestTest, AWeaponAlreadyHeldIsNeverShownAndOnePickedUpMeanwhileIsNotAddedTwice) {
    ASSERT_TRUE(player->IsWeaponHeldByPlayer(pistol));
    Chest* held = MakeChest(false, 0, pistol, 0);
    // One use is enough to empty the chest, because its only content is dropped without being
    // shown.
    held->UseItem();
    EXPECT_EQ(held->chestState, ChestState::empty);
    EXPECT_EQ(held->weaponDetails, nullptr);

    const SoundEffectSO* pickup = resources->weaponPickup.get();
    // Needed for the sound check below: Playing counts zero for a null sound, so that check would
    // pass without testing anything.
    ASSERT_NE(pickup, nullptr);
    Chest* chest = MakeChest(false, 0, rifle, 0);
    chest->UseItem();
    ASSERT_EQ(chest->chestState, ChestState::weaponItem);
    // The player gets the rifle by another way while the chest is already showing it. The count is
    // taken after this, so any increase would be a second copy.
    player->AddWeaponToPlayer(rifle);
    size_t weapons = player->weaponList.size();
    Frames(kSecond + 2);
    chest->UseItem();
    EXPECT_EQ(player->weaponList.size(), weapons);
    EXPECT_EQ(Playing(pickup), 0);
    EXPECT_EQ(chest->chestState, ChestState::empty);
    EXPECT_EQ(chest->messageTextLabel->text, "WEAPON\nALREADY\nEQUIPPED");
    // The message has to clear itself within five seconds, without another use.
    Frames(5 * kSecond + 2);
    EXPECT_EQ(chest->messageTextLabel->text, "");
}

TEST_F(ChestTest, AChestFromAFightIgnoresUsesUntilItHasFadedIn) {
    Chest* chest = MakeChest(true, 25, nullptr, 0);
    EXPECT_FALSE(chest->isEnabled);
    EXPECT_EQ(chest->spriteDrawer->sharedMaterial()->shader(), "Sprites/Materialize");
    // Two seconds into a fade-in of three, so this use must be ignored. One more second and two
    // frames complete it.
    Frames(2 * kSecond);
    chest->UseItem();
    EXPECT_EQ(chest->chestState, ChestState::closed);
    Frames(kSecond + 2);
    EXPECT_TRUE(chest->isEnabled);
    // Compares the material object itself, so the chest must be back on the shared lit material
    // and not on a copy.
    EXPECT_EQ(chest->spriteDrawer->sharedMaterial(), resources->litMaterial);
    chest->UseItem();
    EXPECT_EQ(chest->chestState, ChestState::healthItem);
}

TEST_F(ChestTest, FadesCutShortByTheRoomSwitchingOffEndOnTheLitMaterialWhenItComesBack) {
    Chest* chest = MakeChest(true, 25, nullptr, 40);
    Frames(kSecond);
    // Switching the parent off stands for the room being switched off, a third of the way through
    // the chest's fade-in.
    parent->SetActive(false);
    Frame();
    parent->SetActive(true);
    // Checked without another frame: coming back must finish the fade at once, not resume it.
    EXPECT_TRUE(chest->isEnabled);
    EXPECT_EQ(chest->spriteDrawer->sharedMaterial(), resources->litMaterial);

    chest->UseItem();
    ChestItem* item = Item(chest);
    ASSERT_NE(item, nullptr);
    // A quarter of the way into the item's own fade-in. The shader check proves that the fade is
    // under way before it is cut short.
    Frames(kSecond / 4);
    EXPECT_EQ(item->spriteDrawer->sharedMaterial()->shader(), "Sprites/Materialize");
    parent->SetActive(false);
    Frame();
    parent->SetActive(true);
    EXPECT_TRUE(item->isItemMaterialized);
    EXPECT_EQ(item->spriteDrawer->sharedMaterial(), resources->litMaterial);
    EXPECT_EQ(Caption(chest), "25%");
    // The finished item must also be collectable at once, which moves the chest on to its
    // ammunition.
    chest->UseItem();
    EXPECT_EQ(chest->chestState, ChestState::ammoItem);
}

}  // namespace
}  // namespace mh
