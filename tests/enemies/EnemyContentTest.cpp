// The game's own enemies (assets/data/enemies): every kind loads cleanly and is complete, each plays its
// own part in a fight, grows tougher from level to level, shows the pose of every aim, and fires only what
// the game scene's object pool holds.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EnemyFixtures.h"
#include "audio/SoundEffectSO.h"
#include "combat/ActiveWeapon.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/DealContactDamage.h"
#include "combat/Destroyed.h"
#include "combat/FireWeapon.h"
#include "combat/Health.h"
#include "combat/WeaponDetailsSO.h"
#include "core/Settings.h"
#include "dungeon/DungeonLevelSO.h"
#include "enemies/AnimateEnemy.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemyMovementAI.h"
#include "enemies/EnemyPhaseChange.h"
#include "enemies/EnemyWeaponAI.h"
#include "items/MaterializeEffect.h"
#include "platform/physics/Layers.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "player/Idle.h"
#include "player/MovementDetailsSO.h"
#include "player/MovementToPosition.h"

namespace mh {
namespace {

// These names are also the stems of the data files, so a new kind is tested once it is added here
// and its files follow the same naming.
const char* const kKinds[] = {"Slime", "Skeleton", "Cultist", "Ooze", "Boss"};
// The order counts: health must rise along this list, and the first entry serves as level 1 when
// the kinds are compared.
const char* const kLevels[] = {"data/dungeon/levels/Level1.json", "data/dungeon/levels/Level2.json",
                               "data/dungeon/levels/Level3.json"};

std::string DetailsPath(const std::string& kind) {
    return "data/enemies/" + kind + ".json";
}

class EnemyContentTest : public test::EnemyTest {
protected:
    // The player is put some 53 units from (3, 2), the place where the tests below make their
    // enemies.
    EnemyContentTest() {
        MakeRoom({{"........", "........", "........", "........"}});
        PutPlayer({40, 40, 0});
    }

    const EnemyDetailsSO* Load(const std::string& kind) {
        const EnemyDetailsSO* details = Assets::Load<EnemyDetailsSO>(DetailsPath(kind));
        // A function that returns a value cannot use ASSERT, so a failed load is reported here
        // with its kind and null is passed on; the caller has to stop by itself.
        EXPECT_NE(details, nullptr) << kind;
        return details;
    }

    // The object pool of the game scene: template path → component class.
    static std::map<std::string, std::string> ScenePools() {
        // Reads the scene file directly instead of building the scene. If it cannot be opened,
        // parse throws and the test fails.
        std::ifstream in(std::string(MURKHOLD_SOURCE_ASSETS) + "/scenes/MainGameScene.json");
        const nlohmann::json scene = nlohmann::json::parse(in);
        std::map<std::string, std::string> pools;
        // An entity without components is passed over by way of value() and its default, while
        // "entities", and "poolArray" in a PoolManager, have to be there, as the const operator[]
        // supplies no default. If a prefab were listed twice, the later pool would win.
        for (const auto& entity : scene["entities"])
            for (const auto& component : entity.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "PoolManager")
                    for (const auto& pool : component["fields"]["poolArray"])
                        pools[pool["prefab"]] = pool["componentType"];
        return pools;
    }
};

TEST_F(EnemyContentTest, EveryKindLoadsCleanAndIsComplete) {
    const std::map<std::string, std::string> pools = ScenePools();
    // Lives outside the loop so that each kind's controller is compared with those of the kinds
    // before it.
    std::set<const void*> controllers;
    for (const std::string kind : kKinds) {
        const EnemyDetailsSO* details = Load(kind);
        // ASSERT leaves the whole test, so the kinds after a failed one are not looked at in that
        // run.
        ASSERT_NE(details, nullptr);
        // Compared with an empty list, rather than asked whether it is empty, so that a failure
        // prints the problems themselves.
        EXPECT_EQ(details->Problems(), std::vector<std::string>{}) << kind;
        EXPECT_NE(details->enemyDeathSoundEffect, nullptr) << kind;

        Enemy* enemy = MakeEnemy(details, {3, 2, 0});
        ASSERT_NE(enemy, nullptr) << kind;
        Entity& e = enemy->entity();
        EXPECT_EQ(e.layer(), Layers::NameToLayer("Enemy")) << kind;
        // A failure names the kind but not the missing part, as the list holds bare booleans; the
        // entries have to be checked by hand.
        for (bool present :
             {enemy->health != nullptr, enemy->healthEvent != nullptr, enemy->enemyMovementAI != nullptr,
              enemy->movementToPositionEvent != nullptr, enemy->idleEvent != nullptr,
              enemy->aimWeaponEvent != nullptr, enemy->circleCollider != nullptr,
              enemy->polygonCollider != nullptr, enemy->materializeEffect != nullptr,
              enemy->animator != nullptr, e.GetComponent<DestroyedEvent>() != nullptr,
              e.GetComponent<Destroyed>() != nullptr, e.GetComponent<MovementToPosition>() != nullptr,
              e.GetComponent<Idle>() != nullptr, e.GetComponent<AnimateEnemy>() != nullptr,
              e.GetComponent<EnemyWeaponAI>() != nullptr})
            EXPECT_TRUE(present) << kind;
        ASSERT_NE(enemy->enemyMovementAI->movementDetails, nullptr) << kind;
        EXPECT_GT(enemy->enemyMovementAI->moveSpeed, 0.f) << kind;
        // One step of a physics step must not jump over the 0.2 units that count as arrived.
        EXPECT_LT(enemy->enemyMovementAI->movementDetails->maxMoveSpeed * 0.02f,
                  2 * EnemyMovementAI::kReachedDistance)
            << kind;
        ASSERT_NE(enemy->animator->controller(), nullptr) << kind;
        // insert() returns false in second when the pointer is already in the set, which means
        // that two kinds use the same controller.
        EXPECT_TRUE(controllers.insert(enemy->animator->controller()).second)
            << kind << " shares a controller";

        // A kind without a weapon is allowed and skips the weapon checks; the slime is one.
        if (const WeaponDetailsSO* weapon = details->enemyWeapon) {
            EXPECT_NE(enemy->fireWeapon, nullptr) << kind;
            EXPECT_NE(e.GetComponent<ActiveWeapon>(), nullptr) << kind;
            std::vector<const WeaponDetailsSO*> weapons{weapon};
            // The weapon of the second phase goes through the same checks. It is added even if
            // null, and the ASSERT in the loop then reports it.
            if (auto* phase = e.GetComponent<EnemyPhaseChange>()) weapons.push_back(phase->phaseWeapon);
            for (const WeaponDetailsSO* w : weapons) {
                ASSERT_NE(w, nullptr) << kind;
                EXPECT_NE(w->weaponFiringSoundEffect, nullptr) << kind;
                const AmmoDetailsSO* ammo = w->weaponCurrentAmmo;
                ASSERT_NE(ammo, nullptr) << kind;
                EXPECT_FALSE(ammo->isPlayerAmmo) << kind;
                EXPECT_FALSE(ammo->ammoPrefabArray.empty()) << kind;
                for (const Prefab* prefab : ammo->ammoPrefabArray) {
                    ASSERT_NE(prefab, nullptr) << kind;
                    // Must be an ASSERT: pools.at() below would throw for a path that has no pool.
                    ASSERT_EQ(pools.count(prefab->path()), 1u)
                        << kind << ": " << prefab->path() << " is not pooled";
                    const std::string type = pools.at(prefab->path());
                    EXPECT_TRUE(type == "Ammo" || type == "AmmoPattern") << prefab->path();
                    // The layer is read from a real instance made from the prefab, which is
                    // destroyed again at once so that no ammo is left in the world.
                    Entity* piece = world.Instantiate(*prefab);
                    EXPECT_EQ(piece->layer(), Layers::NameToLayer("EnemyAmmo")) << prefab->path();
                    world.Destroy(piece);
                }
                // The effect is optional, but a weapon that has one needs the shared effect
                // template to be in the pool.
                if (w->weaponShootEffect) {
                    EXPECT_EQ(pools.count("templates/effects/WeaponShootEffect.json"), 1u);
                }
            }
        }
        world.Destroy(&e);
        Frame();
    }
    // Stands after the loop, so it also catches errors logged while enemies and ammo were being
    // made.
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(EnemyContentTest, EachLevelIsTougherThanTheOneBefore) {
    std::vector<const DungeonLevelSO*> levels;
    for (const char* path : kLevels)
        levels.push_back(Assets::Load<DungeonLevelSO>(path));
    for (const std::string kind : kKinds) {
        const EnemyDetailsSO* details = Load(kind);
        ASSERT_NE(details, nullptr);
        // Starts at 0 for each kind, so the first level's health has to be above 0; after that an
        // equal value fails just as a lower one does.
        int previous = 0;
        for (const DungeonLevelSO* level : levels) {
            ASSERT_NE(level, nullptr);
            const int health = details->GetStartingHealth(level);
            EXPECT_GT(health, previous) << kind << " in " << level->path;
            previous = health;
        }
        // Every level has its own entry: none falls back on the default by accident.
        EXPECT_EQ(details->enemyHealthDetailsArray.size(), levels.size()) << kind;
    }
}

TEST_F(EnemyContentTest, EachKindPlaysItsOwnPart) {
    const EnemyDetailsSO* slime = Load("Slime");
    const EnemyDetailsSO* skeleton = Load("Skeleton");
    const EnemyDetailsSO* cultist = Load("Cultist");
    const EnemyDetailsSO* ooze = Load("Ooze");
    const EnemyDetailsSO* boss = Load("Boss");
    // One check for the five kinds is enough, because Load has already named the one that failed.
    ASSERT_TRUE(slime && skeleton && cultist && ooze && boss);
    // Makes an enemy, reads the damage its touch does to the player, and destroys it. The result
    // is 0 without a DealContactDamage, and also when its layer mask leaves the player out, so
    // such kinds can still be compared.
    auto contact = [&](const EnemyDetailsSO* d) {
        Enemy* enemy = MakeEnemy(d, {3, 2, 0});
        auto* dealer = enemy->GetComponent<DealContactDamage>();
        const int amount = dealer && dealer->layerMask.Contains(Layers::NameToLayer("Player"))
                               ? dealer->contactDamageAmount
                               : 0;
        // The amount is copied out first, because the dealer belongs to the entity being
        // destroyed.
        world.Destroy(&enemy->entity());
        return amount;
    };
    const DungeonLevelSO* level1 = Assets::Load<DungeonLevelSO>(kLevels[0]);

    // The chaser fights by touch alone, and hurts more by it than the shooters.
    EXPECT_EQ(slime->enemyWeapon, nullptr);
    EXPECT_GT(contact(slime), contact(skeleton));
    EXPECT_GT(contact(slime), contact(cultist));
    // The shooter needs to see the player; the caster's hexes fly as a spinning pattern.
    EXPECT_TRUE(skeleton->firingLineOfSightRequired);
    ASSERT_NE(cultist->enemyWeapon, nullptr);
    const AmmoDetailsSO* hex = cultist->enemyWeapon->weaponCurrentAmmo;
    // Recognises the pattern by the file name of the first prefab, so renaming that template would
    // fail here without any change in behaviour.
    EXPECT_NE(hex->ammoPrefabArray.front()->path().find("Pattern"), std::string::npos);
    EXPECT_GT(hex->ammoRotationSpeed, 0.f);
    // The tough one: the most health and the slowest walk of the ordinary kinds, and a shower of globs.
    auto movement = [](const std::string& kind) {
        return Assets::Load<MovementDetailsSO>("data/enemies/" + kind + "Movement.json");
    };
    for (const std::string other : {"Slime", "Skeleton", "Cultist"}) {
        EXPECT_GT(ooze->GetStartingHealth(level1), Load(other)->GetStartingHealth(level1)) << other;
        // Compares the ooze's top speed with the lowest speed of each other kind, so the two
        // ranges may not even touch: the ooze is slower whatever speed is picked from them.
        EXPECT_LT(movement("Ooze")->maxMoveSpeed, movement(other)->minMoveSpeed) << other;
    }
    // Above 1 as a minimum means that each shot sends out at least two pieces.
    EXPECT_GT(ooze->enemyWeapon->weaponCurrentAmmo->ammoSpawnAmountMin, 1);
    EXPECT_TRUE(ooze->isHealthBarDisplayed);
    // The boss: a bar, and a second way of fighting from half health.
    EXPECT_TRUE(boss->isHealthBarDisplayed);
    // The second phase is a component of the enemy and not a field of its details, so an enemy has
    // to be made to look at it.
    Enemy* warden = MakeEnemy(boss, {3, 2, 0});
    auto* phase = warden->GetComponent<EnemyPhaseChange>();
    ASSERT_NE(phase, nullptr);
    EXPECT_FLOAT_EQ(phase->phaseHealthFraction, 0.5f);
    ASSERT_NE(phase->phaseWeapon, nullptr);
    // Compares the ammo and not the weapons: a second weapon firing the same ammo would not count
    // as another way of fighting.
    EXPECT_NE(phase->phaseWeapon->weaponCurrentAmmo, boss->enemyWeapon->weaponCurrentAmmo);
}

// Every controller shows the up pose for the three upward aims, and moves between its walk and its stand.
TEST_F(EnemyContentTest, EveryKindShowsThePoseOfEachAimWalkingAndStanding) {
    struct Aim {
        AimDirection direction;
        // The ending of the state's name. Together with Walk or Idle it gives the expected state,
        // so walking with an UpLeft aim must show "WalkUp".
        const char* facing;
    };
    const Aim aims[] = {{AimDirection::Up, "Up"},     {AimDirection::UpRight, "Up"},
                        {AimDirection::UpLeft, "Up"}, {AimDirection::Right, "Right"},
                        {AimDirection::Left, "Left"}, {AimDirection::Down, "Down"}};
    for (const std::string kind : kKinds) {
        Enemy* enemy = MakeEnemy(Load(kind), {3, 2, 0});
        ASSERT_NE(enemy, nullptr);
        // Checked before the first event is sent: a new enemy stands and faces down.
        EXPECT_EQ(enemy->animator->currentStateName(), "IdleDown") << kind;
        for (const Aim& aim : aims) {
            // Walking comes first and standing second, so over the aims the controller has to
            // switch in both directions and cannot stay in one of them.
            for (bool moving : {true, false}) {
                if (moving)
                    enemy->movementToPositionEvent->CallMovementToPositionEvent({}, {}, 1, {1, 0}, false);
                else
                    enemy->idleEvent->CallIdleEvent();
                // Movement and aim arrive as two separate events; the state is read after one
                // frame, by which time both must have taken effect.
                enemy->aimWeaponEvent->CallAimWeaponEvent(aim.direction, 0, 0, {1, 0, 0});
                Frame();
                EXPECT_EQ(enemy->animator->currentStateName(),
                          std::string(moving ? "Walk" : "Idle") + aim.facing)
                    << kind << " aiming " << EnumToString(aim.direction);
            }
        }
        world.Destroy(&enemy->entity());
        Frame();
    }
}

}  // namespace
}  // namespace mh
