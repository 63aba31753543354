// The combat as a player meets it: in the game scene the player holds the look stick towards a target with
// health, the weapon in hand fires from the pool, the shots fly and hit, and the target's health runs out
// (what then becomes of it is its owner's business: an enemy dies, a prop breaks).

#include <gtest/gtest.h>

#include "app/HeadlessBackend.h"
#include "combat/Health.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class ShootTheDummyTest : public test::WorldTest {};

TEST_F(ShootTheDummyTest, ThePlayersShotsTakeATargetsHealthToNothing) {
    world.SeedRun(2024);
    HeadlessBackend backend(world);
    world.LoadScene("MainGameScene");
    backend.RunFrames(2);
    GameManager* gameManager = GameManager::Instance();
    ASSERT_NE(gameManager, nullptr);
    Player* player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);

    // A target a few cells to the player's right, clear of the entrance's walls.
    const Prefab* dummyTemplate = Assets::Load<Prefab>("templates/combat/TargetDummy.json");
    ASSERT_NE(dummyTemplate, nullptr);
    Vector3 at = player->GetPlayerPosition() + Vector3(3, 0, 0);
    Entity* dummy = world.Instantiate(*dummyTemplate, at, 0);
    ASSERT_NE(dummy, nullptr);
    Weak<Health> health = Health::Of(*dummy);
    ASSERT_NE(health.Get(), nullptr);
    int startingHealth = health->currentHealth;

    // The level title holds the player for its first seconds; then the look stick aims right and fires.
    InputScript script;
    script.Stick(world.time().frameCount + 1, "look", {1, 0});
    backend.SetScript(std::move(script));
    size_t entitiesBefore = world.entityCount();
    bool hit = false;
    bool killed = backend.RunUntil(
        [&] {
            Health* h = health.Get();
            hit = hit || !h || h->currentHealth < startingHealth;
            return !h || h->currentHealth <= 0;
        },
        60 * 20);
    EXPECT_TRUE(hit) << "no shot reached the target";
    EXPECT_TRUE(killed) << "the target is still standing";
    EXPECT_EQ(world.entityCount(), entitiesBefore) << "shots and effects come from the pool";
}

}  // namespace
}  // namespace mh
