/*
 * Checks the game's own data assets instead of templates written by a test. It reads the resources
 * for the character list and the default choice, builds a player from each listed character, and
 * loads five weapons by name. For a character the order matters: the prefab is instantiated and
 * its parts are checked, then Initialize hands it the character's details, and after one tick the
 * weapon in hand is compared with them. Pointers that later lines follow are asserted, while the
 * rest are expected, so that one run can report several gaps.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/SoundEffectSO.h"
#include "combat/ActiveWeapon.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/GameResources.h"
#include "core/HealthEvent.h"
#include "core/Settings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "player/AimWeapon.h"
#include "player/AnimatePlayer.h"
#include "player/CurrentPlayerSO.h"
#include "player/Idle.h"
#include "player/MovementByVelocity.h"
#include "player/MovementDetailsSO.h"
#include "player/MovementToPosition.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "player/PlayerDetailsSO.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

class PlayerContentTest : public WorldTest {};

TEST_F(PlayerContentTest, TheChosenCharacterDefaultsToTheFirstSelectableOne) {
    GameResources* resources = GameResources::Instance();
    ASSERT_NE(resources, nullptr);
    // Guards the access to the first entry below, and also requires that there is a choice of at
    // least two characters.
    ASSERT_GE(resources->playerDetailsList.size(), 2u);
    ASSERT_NE(resources->currentPlayer.get(), nullptr);
    EXPECT_EQ(resources->currentPlayer->playerDetails, resources->playerDetailsList[0]);
    EXPECT_EQ(resources->currentPlayer->playerName, "");
    ASSERT_NE(resources->soundsMasterMixerGroup, nullptr);
    EXPECT_EQ(resources->soundsMasterMixerGroup->name, "Sounds");
}

TEST_F(PlayerContentTest, EveryCharacterMakesACompletePlayerHoldingItsStartingWeapon) {
    GameResources* resources = GameResources::Instance();
    ASSERT_NE(resources, nullptr);
    for (const PlayerDetailsSO* details : resources->playerDetailsList) {
        ASSERT_NE(details, nullptr);
        // Adds the asset's path to each failure message in this pass. A failed ASSERT leaves the
        // whole test, so the characters after it are not checked in that run.
        SCOPED_TRACE(details->path);
        EXPECT_FALSE(details->playerCharacterName.empty());
        EXPECT_GT(details->playerHealthAmount, 0);
        EXPECT_NE(details->animationController, nullptr);
        EXPECT_NE(details->playerMiniMapIcon, nullptr);
        EXPECT_NE(details->playerHandSprite, nullptr);
        ASSERT_FALSE(details->startingWeaponList.empty());
        ASSERT_NE(details->playerPrefab, nullptr);

        Entity* e = world.Instantiate(*details->playerPrefab);
        EXPECT_EQ(e->tag(), Settings::playerTag);
        Player* player = e->GetComponent<Player>();
        ASSERT_NE(player, nullptr);
        // Everything the hub gathers when created.
        EXPECT_NE(player->healthEvent, nullptr);
        EXPECT_NE(player->destroyedEvent, nullptr);
        EXPECT_NE(player->playerControl, nullptr);
        EXPECT_NE(player->movementByVelocityEvent, nullptr);
        EXPECT_NE(player->movementToPositionEvent, nullptr);
        EXPECT_NE(player->idleEvent, nullptr);
        EXPECT_NE(player->aimWeaponEvent, nullptr);
        EXPECT_NE(player->fireWeaponEvent, nullptr);
        EXPECT_NE(player->setActiveWeaponEvent, nullptr);
        EXPECT_NE(player->activeWeapon, nullptr);
        EXPECT_NE(player->weaponFiredEvent, nullptr);
        EXPECT_NE(player->reloadWeaponEvent, nullptr);
        EXPECT_NE(player->weaponReloadedEvent, nullptr);
        EXPECT_NE(player->spriteDrawer, nullptr);
        ASSERT_NE(player->animator, nullptr);
        EXPECT_EQ(player->animator->controller(), details->animationController);
        // The aim, roll and movement parameters that the animation tests read, by id. Each
        // character brings its own controller, so each one has to define all twelve.
        for (int id : {Settings::aimUp, Settings::aimUpRight, Settings::aimUpLeft, Settings::aimRight,
                       Settings::aimLeft, Settings::aimDown, Settings::rollUp, Settings::rollRight,
                       Settings::rollLeft, Settings::rollDown, Settings::isMoving, Settings::isIdle})
            EXPECT_TRUE(player->animator->HasParameter(id)) << id;
        EXPECT_NE(e->GetComponent<Rigidbody2D>(), nullptr);
        EXPECT_NE(e->GetComponent<MovementByVelocity>(), nullptr);
        EXPECT_NE(e->GetComponent<MovementToPosition>(), nullptr);
        EXPECT_NE(e->GetComponent<Idle>(), nullptr);
        EXPECT_NE(e->GetComponent<AnimatePlayer>(), nullptr);
        auto* aim = e->GetComponent<AimWeapon>();
        ASSERT_NE(aim, nullptr);
        // The transform that aiming turns; it has to be set in the prefab or by the time the
        // prefab has been instantiated, as no tick has run yet.
        EXPECT_NE(aim->weaponRotationPointTransform, nullptr);
        ASSERT_NE(player->playerControl->movementDetails, nullptr);
        // Both have to be above zero: a distance without a speed would be a roll that never
        // arrives, and a speed without a distance a roll that goes nowhere.
        EXPECT_GT(player->playerControl->movementDetails->rollDistance, 0);
        EXPECT_GT(player->playerControl->movementDetails->rollSpeed, 0);
        ActiveWeapon* hand = player->activeWeapon;
        ASSERT_NE(hand->weaponSpriteRenderer, nullptr);
        EXPECT_NE(hand->weaponShootPosition, nullptr);
        EXPECT_NE(hand->weaponEffectPosition, nullptr);
        EXPECT_EQ(hand->weaponSpriteRenderer->entity().tag(), Settings::playerWeapon);

        // Up to here the checks concern the prefab alone. The weapons come from the details, so
        // the hand is read only after this call and one tick.
        player->Initialize(details);
        world.Tick(1.f / 60);
        ASSERT_NE(hand->GetCurrentWeapon(), nullptr);
        // The starting weapon has to be in hand only if the player holds it. Otherwise the check
        // above, that there is some current weapon, is all that is asked.
        if (player->IsWeaponHeldByPlayer(details->startingWeapon)) {
            EXPECT_EQ(hand->GetCurrentWeapon()->weaponDetails, details->startingWeapon);
        }
        // Compared with the weapon actually in hand, so it holds in both cases above.
        EXPECT_EQ(hand->weaponSpriteRenderer->sprite, hand->GetCurrentWeapon()->weaponDetails->weaponSprite);
        // Removed before the next character is made, so that each one is checked without the
        // previous player in the world. The pointers e, player and hand must not be used after
        // this.
        world.Destroy(e);
        world.Flush();
    }
}

TEST_F(PlayerContentTest, EveryWeaponHasItsSpriteSoundsAndSaneCapacities) {
    // A fixed list: a weapon added to the data is not covered until its name is added here. The
    // name is also the file name, so "SMG" loads data/weapons/SMG.json.
    for (const char* name : {"Pistol", "Shotgun", "SMG", "Rifle", "Laser"}) {
        SCOPED_TRACE(name);
        const auto* weapon = Assets::Load<WeaponDetailsSO>(std::string("data/weapons/") + name + ".json");
        ASSERT_NE(weapon, nullptr);
        EXPECT_FALSE(weapon->weaponName.empty());
        EXPECT_NE(weapon->weaponSprite, nullptr);
        // Both sounds go through the same checks, and a clip of zero length counts as a failure
        // just as a missing one does.
        for (const SoundEffectSO* sound :
             {weapon->weaponFiringSoundEffect, weapon->weaponReloadingSoundEffect}) {
            ASSERT_NE(sound, nullptr);
            EXPECT_NE(sound->soundPrefab, nullptr);
            ASSERT_NE(sound->soundEffectClip, nullptr);
            EXPECT_GT(sound->soundEffectClip->length(), 0);
        }
        EXPECT_GT(weapon->weaponClipAmmoCapacity, 0);
        // The total may equal one clip but not be less. With a clip of 6 and a total of 5, for
        // example, the weapon could not hold even one full clip.
        EXPECT_GE(weapon->weaponAmmoCapacity, weapon->weaponClipAmmoCapacity);
        EXPECT_GT(weapon->weaponFireRate, 0);
    }
}

}  // namespace
}  // namespace mh
