// The game's own weapons, ammunition and effects, and firing in the game scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/HeadlessBackend.h"
#include "combat/Ammo.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/AmmoHitEffect.h"
#include "combat/AmmoHitEffectSO.h"
#include "combat/AmmoPattern.h"
#include "combat/WeaponDetailsSO.h"
#include "combat/WeaponShootEffectSO.h"
#include "core/SetActiveWeaponEvent.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/World.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "support/TestWorld.h"
#include "ui/WeaponStatusUI.h"

namespace mh {
namespace {

// Reads the pools from the scene's JSON without loading the scene, so the weapon data can be
// checked against them with no game running.
class CombatContentTest : public test::WorldTest {
protected:
    // The game scene's pools: template path → (size, component class).
    std::map<std::string, std::pair<int, std::string>> ScenePools() {
        std::string text, error;
        // An ASSERT cannot be used in a function that returns a value. If the read fails, the
        // parse below throws on text that is not JSON.
        EXPECT_TRUE(Assets::ReadText("scenes/MainGameScene.json", text, error)) << error;
        std::map<std::string, std::pair<int, std::string>> pools;
        const nlohmann::json scene = nlohmann::json::parse(text);
        for (const auto& entity : scene["entities"])
            for (const auto& component : entity.value("components", nlohmann::json::array()))
                if (component["type"] == "PoolManager")
                    for (const auto& pool : component["fields"]["poolArray"])
                        pools[pool["prefab"]] = {pool["poolSize"].get<int>(), pool["componentType"]};
        return pools;
    }
};

// These are the file names below data/weapons, not the names the player sees.
const char* const kPlayerWeapons[] = {"Pistol", "Shotgun", "SMG", "Rifle", "Laser", "Staff"};

// Follows each weapon's references from its data down to the templates it launches and works out
// how many pieces the pools must hold. Pointers are asserted before they are followed, so a
// missing asset ends the test with the weapon's name in the trace.
TEST_F(CombatContentTest, EveryPlayerWeaponFiresPooledPlayerAmmunitionWithEffectsAndSound) {
    auto pools = ScenePools();
    // The pieces of one template that can be in flight at once, over the weapons that fire it: only one
    // weapon is in hand at a time.
    std::map<std::string, int> mostInFlight;
    for (const char* name : kPlayerWeapons) {
        SCOPED_TRACE(name);
        const auto* weapon = Assets::Load<WeaponDetailsSO>(std::string("data/weapons/") + name + ".json");
        ASSERT_NE(weapon, nullptr);
        ASSERT_NE(weapon->weaponSprite, nullptr);
        EXPECT_GE(weapon->weaponSprite->physicsShape.size(), 3u) << "the weapon's collider takes its outline";
        ASSERT_NE(weapon->weaponFiringSoundEffect, nullptr);
        ASSERT_NE(weapon->weaponShootEffect, nullptr);
        ASSERT_NE(weapon->weaponShootEffect->weaponShootEffectPrefab, nullptr);
        // Looking up a path that has no pool adds an entry with an empty class name, so the
        // comparison fails as it should.
        EXPECT_EQ(pools[weapon->weaponShootEffect->weaponShootEffectPrefab->path()].second,
                  "WeaponShootEffect");

        const AmmoDetailsSO* ammo = weapon->weaponCurrentAmmo;
        ASSERT_NE(ammo, nullptr);
        EXPECT_TRUE(ammo->isPlayerAmmo);
        EXPECT_NE(ammo->ammoSprite, nullptr);
        EXPECT_GT(ammo->ammoDamage, 0);
        ASSERT_NE(ammo->ammoHitEffect, nullptr);
        ASSERT_NE(ammo->ammoHitEffect->ammoHitEffectPrefab, nullptr);
        EXPECT_EQ(pools[ammo->ammoHitEffect->ammoHitEffectPrefab->path()].second, "AmmoHitEffect");
        ASSERT_FALSE(ammo->ammoPrefabArray.empty());

        // The slowest of the three limits sets the pace. The sixtieth of a second is a floor that
        // also keeps the division below from dividing by zero.
        const float shotInterval = std::max({weapon->weaponFireRate, weapon->weaponPrechargeTime, 1.f / 60});
        // The lowest speed gives the longest flight, which is the worst case for the pool.
        const float lifetime = ammo->ammoChargeTime + ammo->ammoRange / ammo->ammoSpeedMin;
        // With a flight of 2 seconds and a shot each 0.5, for example, 4 + 1 = 5 shots overlap,
        // and at 3 pieces a shot that makes 15.
        const int inFlight = int(std::ceil(lifetime / shotInterval) + 1) * ammo->ammoSpawnAmountMax;
        for (const Prefab* prefab : ammo->ammoPrefabArray) {
            ASSERT_NE(prefab, nullptr);
            // This has to come before the lookup by brackets, which would add the missing path.
            ASSERT_TRUE(pools.contains(prefab->path())) << prefab->path() << " has no pool";
            const std::string& type = pools[prefab->path()].second;
            EXPECT_TRUE(type == "Ammo" || type == "AmmoPattern") << type;
            // Each template is counted as if it launched all the pieces, since a weapon with
            // several may pick the same one time after time. Weapons that share a template are not
            // added up; the hungriest one counts.
            mostInFlight[prefab->path()] = std::max(mostInFlight[prefab->path()], inFlight);

            // Player pieces fly on the player's ammunition layer, so they pass the player and each other.
            Entity* copy = InstantiateInactive(world, *prefab);
            // The copy is made inactive, just to look at its components, and is destroyed at the
            // end of the round.
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->layer(), Layers::NameToLayer("PlayerAmmo"));
            if (auto* pattern = copy->GetComponent<AmmoPattern>()) {
                EXPECT_FALSE(pattern->ammoArray.empty());
                // Children carry layers of their own, so the pattern's layer says nothing about
                // its pieces.
                for (Ammo* piece : pattern->ammoArray)
                    EXPECT_EQ(piece->entity().layer(), Layers::NameToLayer("PlayerAmmo"));
            } else {
                ASSERT_NE(copy->GetComponent<Ammo>(), nullptr);
                EXPECT_NE(copy->GetComponent<Ammo>()->trailRenderer, nullptr);
            }
            world.Destroy(copy);
        }
    }
    // Sizes are compared after all weapons are known. A smaller pool would have to take back
    // pieces still in flight.
    for (const auto& [path, pieces] : mostInFlight) {
        SCOPED_TRACE(path);
        EXPECT_GE(pools[path].first, pieces);
    }
}

TEST_F(CombatContentTest, TheWeaponInHandTakesTheOutlineOfItsSprite) {
    // One child carries both the renderer and the collider, and the fields of ActiveWeapon refer
    // to it by name. The plain sprite written below gives no outline.
    WriteAsset("templates/testHand.json", R"({ "name": "Hand", "components": [
        { "type": "SetActiveWeaponEvent" },
        { "type": "ActiveWeapon", "fields": { "weaponSpriteRenderer": "Weapon", "weaponPolygonCollider2D": "Weapon" } } ],
      "children": [ { "name": "Weapon", "components": [ { "type": "SpriteRenderer" },
        { "type": "PolygonCollider2D", "fields": { "isTrigger": true } } ] } ] })");
    WriteAsset("sprites/testPlain.json",
               R"({ "texture": "baked/sprites/weapons.png", "rect": [0, 32, 16, 16] })");
    WriteAsset("data/weapons/testPlain.json", R"({ "weaponSprite": "sprites/testPlain.json" })");
    Entity* hand = world.Instantiate(*Assets::Load<Prefab>("templates/testHand.json"));
    auto* collider = hand->FindChild("Weapon")->GetComponent<PolygonCollider2D>();
    auto* event = hand->GetComponent<SetActiveWeaponEvent>();

    Weapon shotgun = Weapon::Create(*Assets::Load<WeaponDetailsSO>("data/weapons/Shotgun.json"));
    // The event takes a pointer, and both weapons live to the end of the test.
    event->CallSetActiveWeaponEvent(&shotgun);
    const Sprite& sprite = *shotgun.weaponDetails->weaponSprite;
    ASSERT_EQ(collider->points.size(), sprite.physicsShape.size());
    // The outline is in pixels and the collider in world units: at 16 pixels per unit, a point 8
    // pixels out lies at 0.5. The size check above keeps the index in range for both lists.
    for (size_t i = 0; i < sprite.physicsShape.size(); ++i)
        EXPECT_EQ(collider->points[i], sprite.physicsShape[i] / sprite.pixelsPerUnit);

    // A sprite without an outline leaves the collider without one.
    Weapon plain = Weapon::Create(*Assets::Load<WeaponDetailsSO>("data/weapons/testPlain.json"));
    // The collider still holds the shotgun's outline here, so this shows that it is cleared and
    // not just left alone.
    event->CallSetActiveWeaponEvent(&plain);
    EXPECT_TRUE(collider->points.empty());
}

TEST_F(CombatContentTest, FiringInTheGameSceneShootsHitsTheWallsAndCountsDownOnTheDisplay) {
    HeadlessBackend backend(world);
    world.LoadScene("MainGameScene");
    backend.RunFrames(2);
    Player* player = GameManager::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    // The level title holds the player for its first seconds.
    ASSERT_TRUE(backend.RunUntil([&] { return !player->playerControl->isPlayerMovementDisabled; }, 60 * 5));
    auto* display = world.FindObjectOfType<WeaponStatusUI>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->weaponNameText->text, "(1) PISTOL");
    EXPECT_EQ(display->ammoRemainingText->text, "INFINITE AMMO");
    // One icon for each round in the clip, so a full clip shows 8.
    EXPECT_EQ(display->ammoIconList.size(), 8u);

    // The look stick held to the right fires; the second weapon is the machine pistol.
    InputScript script;
    // The current frame is already over, so the script starts with the next one.
    const uint64_t start = world.time().frameCount + 1;
    script.Stick(start, "look", {1, 0});
    // The second weapon is asked for 150 frames in, after the 145 frames run below, so the checks
    // on the first weapon are done before the change. The button is let go one frame later, while
    // the stick stays held.
    script.Button(start + 150, "weapon2", true).Button(start + 151, "weapon2", false);
    backend.SetScript(std::move(script));
    backend.RunFrames(5);
    EXPECT_LT(display->ammoIconList.size(), 8u);
    EXPECT_FALSE(world.FindObjectsOfType<Ammo>().empty());

    int hits = 0;
    // Looks after each single frame and keeps the highest count, because a hit effect may be gone
    // again by the end.
    for (int i = 0; i < 140; ++i) {
        backend.Frame();
        hits = std::max(hits, int(world.FindObjectsOfType<AmmoHitEffect>().size()));
    }
    EXPECT_GT(hits, 0) << "no shot reached a wall of the entrance";

    // These frames carry the run past the button press and leave time for the second weapon to
    // fire.
    backend.RunFrames(20);
    EXPECT_EQ(display->weaponNameText->text, "(2) MACHINE PISTOL");
    const Weapon* smg = player->weaponList[1];
    // Below 300 means the new weapon has fired since it was taken in hand, with the stick still
    // held.
    EXPECT_LT(smg->weaponRemainingAmmo, 300);
    EXPECT_EQ(display->ammoRemainingText->text, std::to_string(smg->weaponRemainingAmmo) + " / 300");
    // Unlike the first weapon, this one has limited ammunition, so the text shows the total left
    // while the icons follow the clip.
    EXPECT_EQ(int(display->ammoIconList.size()), smg->weaponClipRemainingAmmo);
}

}  // namespace
}  // namespace mh
