// The enemy itself: what its initialisation sets up, the materialize effect during which it can neither be
// hit, move nor fire, and its death, which scores its starting health once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnemyFixtures.h"
#include "combat/FireWeapon.h"
#include "combat/Health.h"
#include "combat/WeaponDetailsSO.h"
#include "dungeon/DungeonLevelSO.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemyMovementAI.h"
#include "enemies/EnemyPhaseChange.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {
namespace {

class EnemyBasicsTest : public test::EnemyTest {
protected:
    EnemyBasicsTest() {
        MakeRoom({{"................", "................", "................", "................"}});
        // From (40, 40) the player is about 53.7 units from an enemy at (2, 2), outside the
        // default chase distance of 50, so the enemy does not chase unless a test moves the player
        // closer.
        PutPlayer({40, 40, 0});
    }
};

TEST_F(EnemyBasicsTest, SpawnNumbersBecomeFrameSlotsModuloSixty) {
    const EnemyDetailsSO* details = MakeDetails();
    struct Case {
        int spawnNumber;
        int slot;
    };
    // 60 is the first number to wrap, back to slot 0, and 125 is two full rounds plus 5. No frame
    // is run, so the slot has to be set by initialisation itself.
    for (Case c : {Case{1, 1}, Case{59, 59}, Case{60, 0}, Case{61, 1}, Case{125, 5}}) {
        Enemy* enemy = MakeEnemy(details, {2, 2, 0}, c.spawnNumber);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->enemyMovementAI->updateFrameNumber, c.slot) << "spawn number " << c.spawnNumber;
    }
}

TEST_F(EnemyBasicsTest, StartingHealthIsTheFirstEntryForTheLevelPlayedOrTwenty) {
    // The levels are written first because the details below refer to them by path.
    WriteAsset("data/testLevelA.json", R"({ "levelName": "A" })");
    WriteAsset("data/testLevelB.json", R"({ "levelName": "B" })");
    WriteAsset("data/testLevelC.json", R"({ "levelName": "C" })");
    const DungeonLevelSO* a = Assets::Load<DungeonLevelSO>("data/testLevelA.json");
    const DungeonLevelSO* b = Assets::Load<DungeonLevelSO>("data/testLevelB.json");
    const DungeonLevelSO* c = Assets::Load<DungeonLevelSO>("data/testLevelC.json");
    const EnemyDetailsSO* details = MakeDetails(R"("enemyHealthDetailsArray": [
        { "dungeonLevel": "data/testLevelA.json", "enemyHealthAmount": 15 },
        { "dungeonLevel": "data/testLevelB.json", "enemyHealthAmount": 35 },
        { "dungeonLevel": "data/testLevelB.json", "enemyHealthAmount": 99 } ])");
    struct Case {
        const DungeonLevelSO* level;
        int health;
    };
    // Level B is listed twice and must give 35, not 99. Level C exists but has no entry, and the
    // last case has no level at all; both fall back to 20.
    for (Case k : {Case{a, 15}, Case{b, 35}, Case{c, 20}, Case{nullptr, 20}}) {
        Enemy* enemy = MakeEnemy(details, {2, 2, 0}, 1, k.level);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->health->GetStartingHealth(), k.health);
        EXPECT_EQ(enemy->health->currentHealth, k.health);
    }
    // Only the first entry of a level counts, and the authoring check says so.
    const std::vector<std::string> problems = details->Problems();
    // The repeated level B must be reported once and nothing else may be wrong with these details.
    // ASSERT stops the test before problems[0] is read from an empty list.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("more than once"), std::string::npos);
}

TEST_F(EnemyBasicsTest, WeaponComesFullAndAnimationSpeedFollowsTheMoveSpeed) {
    Enemy* armed = MakeEnemy(MakeDetails(), {2, 2, 0});
    // The null follows the default weapon path in the JSON and replaces it, which makes an enemy
    // without a weapon.
    Enemy* unarmed = MakeEnemy(MakeDetails(R"("enemyWeapon": null)"), {5, 2, 0});
    ASSERT_TRUE(armed && unarmed);
    EXPECT_NE(armed->EnemyWeapon().weaponDetails, nullptr);
    EXPECT_EQ(armed->EnemyWeapon().weaponListPosition, 0);
    EXPECT_FALSE(armed->EnemyWeapon().isWeaponReloading);
    EXPECT_EQ(unarmed->EnemyWeapon().weaponDetails, nullptr);
    // The test movement is 6 units a second; enemies' walks play at normal speed at 3.
    EXPECT_FLOAT_EQ(armed->enemyMovementAI->moveSpeed, 6.f);
    EXPECT_FLOAT_EQ(armed->animator->speed, 2.f);
}

// A materialize time of 0.5 s at 1/64 s frames: the dissolve writes 1/32 … 1 on frames 1 … 32, and frame
// 33 gives the sprites their material back and switches everything on.
TEST_F(EnemyBasicsTest, WhileMaterializingItCannotBeHitMoveOrFireAndAllFourSwitchOnTogether) {
    // Moves the player from the fixture's far corner to about 6 units from the enemy, within both
    // the chase distance of 50 and the ammo range of 10, so that distance is not what holds the
    // enemy back.
    PutPlayer({8, 2, 0});
    // With no pause before firing, the first request shows when the enemy became able to fire. The
    // burst of 10 s is 640 frames, far longer than the 35 this test runs.
    const EnemyDetailsSO* details = MakeDetails(R"("enemyMaterializeTime": 0.5,
        "firingIntervalMin": 0, "firingIntervalMax": 0, "firingDurationMin": 10, "firingDurationMax": 10)");
    Enemy* enemy = MakeEnemy(details, {2, 2.5f, 0}, 1);
    ASSERT_NE(enemy, nullptr);
    test::EnemyProbe* probe = ProbeOf(enemy);

    auto allOn = [&](bool on) {
        EXPECT_EQ(enemy->circleCollider->enabled(), on);
        EXPECT_EQ(enemy->polygonCollider->enabled(), on);
        EXPECT_EQ(enemy->enemyMovementAI->enabled(), on);
        EXPECT_EQ(enemy->fireWeapon->enabled(), on);
    };
    // No frame has run yet, so initialisation itself must have switched these off.
    allOn(false);
    Frames(32);
    EXPECT_TRUE(enemy->IsMaterializing());
    allOn(false);
    // It aims all along: the weapon turns while it appears.
    EXPECT_EQ(probe->aims.size(), 32u);
    EXPECT_TRUE(probe->fireRequests.empty());
    EXPECT_TRUE(probe->shots.empty());
    EXPECT_NE(enemy->spriteDrawerArray.front()->sharedMaterial(), details->enemyStandardMaterial);

    Frame();
    EXPECT_FALSE(enemy->IsMaterializing());
    allOn(true);
    EXPECT_EQ(enemy->spriteDrawerArray.front()->sharedMaterial(), details->enemyStandardMaterial);
    // Switching on and asking to fire fall in different frames: frame 33 does the first and still
    // shows no request.
    EXPECT_TRUE(probe->fireRequests.empty());

    // The request comes on frame 34 and the shot on frame 35, so two more frames are needed to see
    // both.
    Frames(2);
    ASSERT_FALSE(probe->fireRequests.empty());
    EXPECT_EQ(probe->fireRequests.front(), 34u);
    ASSERT_FALSE(probe->shots.empty());
    EXPECT_EQ(probe->shots.front(), 35u);
}

TEST_F(EnemyBasicsTest, SwitchedOffWhileMaterializingItAppearsAtOnceWhenBackOn) {
    // 2 s is 128 frames, so after three frames the effect is still far from its end when the
    // entity is switched off.
    const EnemyDetailsSO* details = MakeDetails(R"("enemyMaterializeTime": 2)");
    Enemy* enemy = MakeEnemy(details, {2, 2, 0});
    ASSERT_NE(enemy, nullptr);
    Frames(3);
    enemy->entity().SetActive(false);
    Frames(2);
    enemy->entity().SetActive(true);
    // No frame runs between switching on and these checks, so the effect must already be finished
    // when SetActive returns.
    EXPECT_FALSE(enemy->IsMaterializing());
    EXPECT_TRUE(enemy->circleCollider->enabled());
    EXPECT_TRUE(enemy->fireWeapon->enabled());
    EXPECT_EQ(enemy->spriteDrawerArray.front()->sharedMaterial(), details->enemyStandardMaterial);
}

// Every destroyed event the enemies raise, wherever they are.
struct DestroyedListener {
    // Holds copies outside the enemy's entity, so they can still be read after the enemy is gone;
    // a probe on the entity would go with it.
    std::vector<DestroyedEventArgs> seen;
    void On(DestroyedEvent&, const DestroyedEventArgs& args) { seen.push_back(args); }
};

TEST_F(EnemyBasicsTest, DeathScoresTheStartingHealthOnceAndRemovesTheEnemy) {
    struct Case {
        const char* name;
        std::vector<int> hits;  // all in one frame
        size_t events;
    };
    // Health starts at 20 here. Hits of 25 and 5 reach zero with the first, so the second strikes
    // an enemy that is already dead and must not raise the event or score again.
    const Case cases[] = {
        {"a hit to exactly 0", {20}, 1},
        {"two fatal hits in one physics step", {25, 5}, 1},
        {"a fatal hit and another far below 0", {30, 30}, 1},
        {"a hit that leaves 1", {19}, 0},
    };
    const EnemyDetailsSO* details = MakeDetails();
    for (const Case& c : cases) {
        Enemy* enemy = MakeEnemy(details, {2, 2, 0});
        ASSERT_NE(enemy, nullptr);
        // The default materialize time is a single frame, so three frames are enough for the
        // effect to end and for hits to count.
        Frames(3);
        DestroyedListener listener;
        enemy->GetComponent<DestroyedEvent>()->OnDestroyed.Subscribe(&listener, &DestroyedListener::On);
        // The weak reference becomes empty when the entity is destroyed. After a fatal InFrame the
        // plain enemy pointer must not be used, so survival is read from this instead.
        Weak<Entity> entity = &enemy->entity();
        InFrame([&] {
            for (int hit : c.hits)
                enemy->health->TakeDamage(hit);
        });
        // The exact count is asserted because seen[0] is read next and would be out of range in an
        // empty list.
        ASSERT_EQ(listener.seen.size(), c.events) << c.name;
        if (c.events) {
            EXPECT_FALSE(listener.seen[0].playerDied) << c.name;
            // No entry for the level: the default 20 is the starting health, and the points.
            EXPECT_EQ(listener.seen[0].points, 20) << c.name;
            EXPECT_FALSE(entity) << c.name;
        } else {
            ASSERT_TRUE(entity) << c.name;
            // The listener is local to this pass of the loop, so a surviving enemy must let go of
            // it before it goes out of scope. The enemy is then removed so that the next case
            // starts without it.
            enemy->GetComponent<DestroyedEvent>()->OnDestroyed.Unsubscribe(&listener, &DestroyedListener::On);
            world.Destroy(entity.Get());
            Frame();
        }
    }
}

TEST_F(EnemyBasicsTest, TheSecondPhaseBeginsAtHalfHealthOnceAndNeverOnAFatalHit) {
    WriteAsset("data/testPhaseWeapon.json",
               R"({ "weaponName": "Ring", "weaponCurrentAmmo": "data/testEnemyAmmo.json",
        "hasInfiniteAmmo": true, "hasInfiniteClipCapacity": true })");
    const WeaponDetailsSO* ring = Assets::Load<WeaponDetailsSO>("data/testPhaseWeapon.json");
    struct Case {
        const char* name;
        std::vector<int> hits;
        bool inSecondPhase;
    };
    // Half of the 20 starting health is 10. A hit of 9 leaves 11 and changes nothing, one more
    // point reaches 10 and starts the phase, and a hit of 20 passes the half mark on its way to 0
    // without starting it.
    const Case cases[] = {
        {"above half", {9}, false},
        {"exactly half", {9, 1}, true},
        {"from full to dead", {20}, false},
    };
    const EnemyDetailsSO* details = MakeDetails();
    for (const Case& c : cases) {
        Enemy* enemy = MakeEnemy(details, {2, 2, 0});
        ASSERT_NE(enemy, nullptr);
        // The template does not carry this component, so it is added to the finished enemy and
        // given its weapon and multiplier before the first frame runs.
        auto* phase = enemy->entity().AddComponent<EnemyPhaseChange>();
        phase->phaseWeapon = ring;
        phase->phaseMoveSpeedMultiplier = 1.5f;
        Weak<Entity> entity = &enemy->entity();
        Frames(3);
        // Read inside the frame: a fatal hit removes the enemy at its end.
        bool inSecondPhase = false;
        const WeaponDetailsSO* inHand = nullptr;
        float moveSpeed = 0, animationSpeed = 0;
        InFrame([&] {
            for (int hit : c.hits)
                enemy->health->TakeDamage(hit);
            inSecondPhase = phase->IsInSecondPhase();
            inHand = enemy->EnemyWeapon().weaponDetails;
            moveSpeed = enemy->enemyMovementAI->moveSpeed;
            animationSpeed = enemy->animator->speed;
        });
        EXPECT_EQ(inSecondPhase, c.inSecondPhase) << c.name;
        // Comparing the two truth values checks both directions: the ring must be in hand in the
        // second phase and must not be otherwise.
        EXPECT_EQ(inHand == ring, c.inSecondPhase) << c.name;
        // The multiplier turns a speed of 6 into 9, and at a normal walk speed of 3 the animation
        // rate rises from 2 to 3.
        EXPECT_FLOAT_EQ(moveSpeed, c.inSecondPhase ? 9.f : 6.f) << c.name;
        EXPECT_FLOAT_EQ(animationSpeed, c.inSecondPhase ? 3.f : 2.f) << c.name;
        // Empty after the fatal case, where the enemy has already been removed; only survivors
        // need clearing away before the next case.
        if (Entity* alive = entity.Get()) {
            world.Destroy(alive);
            Frame();
        }
    }
}

}  // namespace
}  // namespace mh
