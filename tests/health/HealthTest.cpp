// Damage, heals, the post-hit immunity on exact frames, the roll, enemies' details and what the destroyed
// event does.

#include "combat/Health.h"

#include <gtest/gtest.h>

#include "HealthFixtures.h"
#include "combat/Destroyed.h"
#include "combat/HealthBar.h"
#include "core/DestroyedEvent.h"
#include "enemies/EnemyDetailsSO.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "player/PlayerControl.h"

namespace mh {
namespace {

constexpr Color kRed{1, 0, 0, 1};

// Stands in for the enemy component: the kind of enemy its Health reads.
class TestEnemy : public Component, public IHealthEnemy {
public:
    const EnemyDetailsSO* details = nullptr;
    const EnemyDetailsSO* GetEnemyDetails() const override { return details; }
};

class HealthComponentTest : public test::HealthTest {
protected:
    HealthComponentTest() { ComponentRegistry::Instance().Register<TestEnemy>("TestEnemy"); }

    // The target dummy template, with the fill of its bar.
    Health* Dummy() {
        const Prefab* prefab = Assets::Load<Prefab>("templates/combat/TargetDummy.json");
        EXPECT_NE(prefab, nullptr);
        if (!prefab) return nullptr;
        Entity* e = world.Instantiate(*prefab);
        auto* health = e->GetComponent<Health>();
        // Attached before any frame runs, so the announcement of the first frame is recorded too.
        listener.Listen(*health->healthEvent);
        return health;
    }
    // Reads how full the bar is drawn, from 0 for empty to 1 for full; the health must have a bar.
    static float Fill(const Health& health) {
        return health.healthBar->healthBar->transform().localScale().x;
    }

    test::HealthListener listener;
};

TEST_F(HealthComponentTest, TheFirstFrameAnnouncesTheHealthAndDamageIsAnnouncedAndShownOnTheBar) {
    struct Case {
        int starting;
        int damage;
        float percent;
        int amount;
    } cases[] = {
        {10, 3, 0.7f, 7},
        {10, 12, 0.f, -2},  // below 0: the amount says so, the fraction and the bar stop at empty
        {0, 3, 0.f, -3},    // no starting health: no division by it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.starting) + " - " + std::to_string(c.damage));
        listener.records.clear();
        Health* health = Dummy();
        ASSERT_NE(health, nullptr);
        health->SetStartingHealth(c.starting);
        Frame();
        // Exactly one announcement comes from the first frame, carrying the starting health and no
        // damage. It is the baseline that makes index 1 the hit.
        ASSERT_EQ(listener.records.size(), 1u);
        EXPECT_EQ(listener.records[0].args.healthPercent, c.starting > 0 ? 1.f : 0.f);
        EXPECT_EQ(listener.records[0].args.healthAmount, c.starting);
        EXPECT_EQ(listener.records[0].args.damageAmount, 0);
        // A target that is no enemy hides its bar, and the bar still follows the health.
        EXPECT_FALSE(health->healthBar->entity().activeSelf());

        InFrame([&] { health->TakeDamage(c.damage); });
        ASSERT_EQ(listener.records.size(), 2u);
        EXPECT_FLOAT_EQ(listener.records[1].args.healthPercent, c.percent);
        EXPECT_EQ(listener.records[1].args.healthAmount, c.amount);
        EXPECT_EQ(listener.records[1].args.damageAmount, c.damage);
        // The health itself is stored below zero, not clamped: 10 - 12 leaves -2, while the
        // fraction sent out and the fill stop at 0.
        EXPECT_EQ(health->currentHealth, c.amount);
        EXPECT_FLOAT_EQ(Fill(*health), c.percent);
        world.Destroy(&health->entity());
        // Removes the dummy now, so the next case starts with its own dummy alone.
        world.Flush();
    }
}

TEST_F(HealthComponentTest, HealsArePercentagesOfTheStartingHealthRoundedHalfToEvenAndCapped) {
    // The healed part is rounded first, then added, then capped. For 7 at 50 percent, 3.5 becomes
    // 4 and 2 + 4 = 6; for 10 at 100 percent, 10 + 10 is cut to 10; for 80, the full 80 on top of
    // -4 gives 76, below the cap.
    struct Case {
        int starting;
        int current;
        int percent;
        int healed;
    } cases[] = {
        {7, 2, 50, 6},      // 3.5 goes to 4
        {10, 10, 100, 10},  // already full: unchanged, still announced
        {5, 1, 10, 1},      // 0.5 goes to 0
        {15, 1, 10, 3},     // 1.5 goes to 2
        {80, -4, 100, 76},
    };
    Health* health = Dummy();
    ASSERT_NE(health, nullptr);
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.starting) + " + " +
                     std::to_string(c.percent) + "%");
        health->SetStartingHealth(c.starting);
        // Written after the starting health, so that call cannot replace it.
        health->currentHealth = c.current;
        // A value no case would produce (the fractions after healing run from 0.2 to 1), so any
        // write to the bar would show.
        health->healthBar->SetHealthBarValue(0.25f);
        // Cleared after the setup, so only what AddHealth announces is counted.
        listener.records.clear();
        health->AddHealth(c.percent);
        EXPECT_EQ(health->currentHealth, c.healed);
        ASSERT_EQ(listener.records.size(), 1u);
        EXPECT_EQ(listener.records[0].args.healthAmount, c.healed);
        EXPECT_EQ(listener.records[0].args.damageAmount, 0);
        EXPECT_FLOAT_EQ(Fill(*health), 0.25f) << "a heal leaves the bar alone";
    }
}

TEST_F(HealthComponentTest, ImmunityLastsWholeFlashesRoundedHalfToEvenInSinglePrecision) {
    // A flash is two waits of 0.2 s, so the count is the seconds over 0.4: 1.0 gives 2.5 and goes
    // to 2, 0.6 gives 1.5 and goes to 2, 0.2 gives 0.5 and goes to 0, 1.5 gives 3.75 and goes to
    // 4. A negative time gives 0, not a negative count.
    struct Case {
        float seconds;
        int iterations;
    } cases[] = {{1.0f, 2}, {2.0f, 5}, {0.2f, 0}, {1.5f, 4}, {0.6f, 2}, {0.f, 0}, {-1.f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Health::ImmunityIterations(c.seconds), c.iterations) << c.seconds;
}

TEST_F(HealthComponentTest, AHitMakesThePlayerImmuneForExactFramesWhileItsSpriteFlashes) {
    Player* player = MakeCharacter(100, true, 1.0f);
    ASSERT_NE(player, nullptr);
    Health* health = player->health;
    ASSERT_NE(health, nullptr);
    listener.Listen(*health->healthEvent);
    Frame();
    EXPECT_TRUE(health->isImmuneAfterHit);
    EXPECT_FLOAT_EQ(health->immunityTime, 1.0f);
    SpriteRenderer* sprite = player->spriteDrawer;

    InFrame([&] { health->TakeDamage(10); });
    // InFrame has just ticked once, so this is the number of the frame the hit landed in; all
    // steps below count from it.
    const uint64_t hit = frameCount();
    EXPECT_EQ(health->currentHealth, 90);
    EXPECT_FALSE(health->isDamageable);
    // The sprite is red by the end of the hit's own frame, without waiting for the next one.
    EXPECT_EQ(sprite->color, kRed);
    // 0.2 s waits end on the 13th frame of 1/64 s (12.8 frames), and each flash ends with one more frame:
    // 27 frames a flash, two flashes for 1.0 s.
    struct Step {
        uint64_t frame;
        Color color;
    } steps[] = {{12, kRed}, {13, Color::White()}, {26, Color::White()}, {27, kRed}, {40, Color::White()}};
    for (const Step& s : steps) {
        // Runs only the frames still missing up to the step: 12, then 1, 13, 1 and 13. The steps
        // must therefore be in rising order.
        Frames(int(hit + s.frame - frameCount()));
        EXPECT_EQ(sprite->color, s.color) << "frame " << s.frame;
    }
    // A hit during the immunity changes nothing and does not start it again.
    const size_t announced = listener.records.size();
    // This is frame 41 after the hit, in the white half of the second flash, so the colour alone
    // does not tell whether the player can be hurt.
    InFrame([&] { health->TakeDamage(10); });
    EXPECT_EQ(health->currentHealth, 90);
    EXPECT_EQ(listener.records.size(), announced);
    // Stops one frame before the end: two flashes of 27 frames finish on frame 54, which the next
    // Frame runs.
    Frames(int(hit + 53 - frameCount()));
    EXPECT_FALSE(health->isDamageable);
    Frame();
    EXPECT_TRUE(health->isDamageable);
    EXPECT_EQ(sprite->color, Color::White());
    // The first hit after the immunity counts in full, 90 to 80.
    InFrame([&] { health->TakeDamage(10); });
    EXPECT_EQ(health->currentHealth, 80);
}

TEST_F(HealthComponentTest, NoImmunityWhenTheCharacterHasNoneOrItRoundsToNoFlash) {
    // The second case has immunity switched on, but 0.2 s comes to no flash at all, so it must act
    // like the first.
    struct Case {
        bool immune;
        float seconds;
    } cases[] = {{false, 1.0f}, {true, 0.2f}};
    for (const Case& c : cases) {
        Player* player = MakeCharacter(100, c.immune, c.seconds);
        ASSERT_NE(player, nullptr);
        Frame();
        InFrame([&] { player->health->TakeDamage(10); });
        // Comes one frame after the first hit; any immunity would swallow it and leave 90 instead
        // of 80.
        InFrame([&] { player->health->TakeDamage(10); });
        EXPECT_EQ(player->health->currentHealth, 80) << c.immune << " " << c.seconds;
        EXPECT_TRUE(player->health->isDamageable);
        world.Destroy(&player->entity());
        world.Flush();
    }
}

TEST_F(HealthComponentTest, AnImmunityCutShortBySwitchingTheEntityOffEndsWhenItIsBack) {
    Player* player = MakeCharacter(100, true, 2.0f);
    ASSERT_NE(player, nullptr);
    Health* health = player->health;
    Frame();
    InFrame([&] { health->TakeDamage(10); });
    Frames(5);
    // Five frames in is still within the red first part of the first flash, so the interruption
    // leaves both the flag and the colour to be put right.
    ASSERT_EQ(player->spriteDrawer->color, kRed);

    // Only the component switched off and on: the entity stayed active, so the routine runs on.
    health->SetEnabled(false);
    health->SetEnabled(true);
    // Switching the component back on must not end an immunity whose routine is still running.
    EXPECT_FALSE(health->isDamageable);

    // A room switching off stops the routine where it is.
    player->entity().SetActive(false);
    // Longer than the whole immunity would have been, 5 flashes of 27 frames or 135 in all. The
    // health is left alone meanwhile.
    Frames(200);
    player->entity().SetActive(true);
    // No frame runs between switching on and this check, so the switch itself must restore the
    // flag and the colour; the stopped routine does not do it.
    EXPECT_TRUE(health->isDamageable);
    EXPECT_EQ(player->spriteDrawer->color, Color::White());
    InFrame([&] { health->TakeDamage(10); });
    EXPECT_EQ(health->currentHealth, 80);
    EXPECT_FALSE(health->isDamageable) << "the next hit grants a whole immunity again";
}

TEST_F(HealthComponentTest, DamageWhileThePlayerRollsIsIgnoredCompletely) {
    Player* player = MakeCharacter(100, true, 1.0f);
    ASSERT_NE(player, nullptr);
    listener.Listen(*player->healthEvent);
    Frame();
    // Drops the first frame's announcement, so an empty list means the hit was silent.
    listener.records.clear();
    player->playerControl->isPlayerRolling = true;
    InFrame([&] { player->health->TakeDamage(30); });
    EXPECT_EQ(player->health->currentHealth, 100);
    EXPECT_TRUE(listener.records.empty());
    EXPECT_TRUE(player->health->isDamageable) << "no immunity either";
    player->playerControl->isPlayerRolling = false;
    // The same hit lands once the roll is over, which shows the roll was what stopped it.
    InFrame([&] { player->health->TakeDamage(30); });
    EXPECT_EQ(player->health->currentHealth, 70);
}

TEST_F(HealthComponentTest, AnEnemysDetailsGiveItsImmunityFlashAndWhetherItsBarShows) {
    WriteAsset("data/testShown.json",
               R"({ "isImmuneAfterHit": true, "hitImmunityTime": 1.0, "isHealthBarDisplayed": true })");
    WriteAsset("data/testHidden.json", R"({ "isHealthBarDisplayed": false })");
    struct Case {
        const char* details;
        bool barShown;
        bool immune;
    } cases[] = {{"data/testShown.json", true, true}, {"data/testHidden.json", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details);
        Health* health = Dummy();
        ASSERT_NE(health, nullptr);
        auto* enemy = health->entity().AddComponent<TestEnemy>();
        enemy->details = Assets::Load<EnemyDetailsSO>(c.details);
        ASSERT_NE(enemy->details, nullptr);
        // Health looks for the enemy when created; this one arrived later.
        health->enemy = enemy;
        // The details have to be in place before this first frame, after which the bar's
        // visibility and the immunity are checked.
        Frame();
        EXPECT_EQ(health->healthBar->entity().activeSelf(), c.barShown);
        EXPECT_EQ(health->isImmuneAfterHit, c.immune);
        InFrame([&] { health->TakeDamage(10); });
        // One hit makes the enemy immune exactly where its details grant it.
        EXPECT_EQ(health->isDamageable, !c.immune);
        // The flash is on the first drawer of the enemy: its body, not the bar.
        auto* body = health->entity().GetComponent<SpriteRenderer>();
        EXPECT_EQ(body->color, c.immune ? kRed : Color::White());
        world.Destroy(&health->entity());
        world.Flush();
    }
}

TEST_F(HealthComponentTest, TheDestroyedEventSwitchesThePlayerOffAndRemovesAnythingElse) {
    struct Case {
        bool playerDied;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        Entity* e = world.CreateEntity("Destroyable");
        auto* destroyedEvent = e->AddComponent<DestroyedEvent>();
        e->AddComponent<Destroyed>();
        // Tells afterwards whether the entity still exists; the plain pointer e cannot, and may be
        // used only if it does.
        Weak<Entity> alive(e);
        InFrame([&] { destroyedEvent->CallDestroyedEvent(c.playerDied, 0); });
        // The removal must be complete when the frame ends, as no Flush is called. A failure stops
        // the test here, before e could be read after its entity is gone.
        ASSERT_EQ(bool(alive), c.playerDied);
        if (c.playerDied) {
            EXPECT_FALSE(e->activeSelf());
        }
    }
}

TEST_F(HealthComponentTest, HealthIsFoundOnTheHitEntityOrItsAncestors) {
    Entity* target = MakeTarget({0, 0}, 10);
    ASSERT_NE(target, nullptr);
    Entity* gun = target->FindChild("Gun");
    ASSERT_NE(gun, nullptr);
    auto* gunCollider = gun->GetComponent<Collider2D>();
    // Nothing on the gun holds Health, so both forms of Of, by collider and by entity, have to
    // climb to the parent.
    EXPECT_EQ(Health::Of(*gunCollider), target->GetComponent<Health>());
    EXPECT_EQ(Health::Of(*gun), target->GetComponent<Health>());
    Entity* wall = world.CreateEntity("Wall");
    auto* box = wall->AddComponent<BoxCollider2D>();
    // With no Health on the entity or above it, the result is null, so callers must check before
    // dealing damage.
    EXPECT_EQ(Health::Of(*box), nullptr);
}

}  // namespace
}  // namespace mh
