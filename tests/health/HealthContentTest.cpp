// The authored side: both characters carry health, contact damage and destruction with their starting
// health and a gun the physics can touch; the target dummy; the game screen's hearts and score, placed
// where the thumbs are not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HealthFixtures.h"
#include "app/HeadlessBackend.h"
#include "combat/ActiveWeapon.h"
#include "combat/Destroyed.h"
#include "combat/Health.h"
#include "combat/HealthBar.h"
#include "combat/ReceiveContactDamage.h"
#include "core/GameResources.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "player/Player.h"
#include "player/PlayerDetailsSO.h"
#include "ui/HealthUI.h"
#include "ui/ScoreUI.h"

namespace mh {
namespace {

using HealthContentTest = test::HealthTest;

TEST_F(HealthContentTest, EveryCharacterIsMadeWithItsStartingHealthAndAGunThePhysicsTouches) {
    GameResources* resources = GameResources::Instance();
    ASSERT_NE(resources, nullptr);
    for (const PlayerDetailsSO* details : resources->playerDetailsList) {
        ASSERT_TRUE(details && details->playerPrefab);
        SCOPED_TRACE(details->path);
        Entity* e = world.Instantiate(*details->playerPrefab);
        Player* player = e->GetComponent<Player>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->health, nullptr);
        EXPECT_NE(e->GetComponent<ReceiveContactDamage>(), nullptr);
        EXPECT_NE(e->GetComponent<Destroyed>(), nullptr);
        // The characters carry no bar over their heads, so code using healthBar must allow for
        // null.
        EXPECT_EQ(player->health->healthBar, nullptr);

        // Initialize comes before the first frame, and the health must already be right when it
        // returns.
        player->Initialize(details);
        EXPECT_EQ(player->health->GetStartingHealth(), details->playerHealthAmount);
        EXPECT_EQ(player->health->currentHealth, details->playerHealthAmount);
        Frame();
        // The first frame must not take the character for dead and switch it off.
        EXPECT_TRUE(e->activeSelf());
        EXPECT_EQ(player->health->isImmuneAfterHit, details->isImmuneAfterHit);

        ActiveWeapon* hand = player->activeWeapon;
        ASSERT_NE(hand->weaponPolygonCollider2D, nullptr);
        EXPECT_TRUE(hand->weaponPolygonCollider2D->isTrigger);
        // Collider and sprite share one entity, so the shape that can be touched moves with the
        // gun that is drawn.
        EXPECT_EQ(&hand->weaponPolygonCollider2D->entity(), &hand->weaponSpriteRenderer->entity());
        // Looking up from the gun's collider must end at the holder's Health; contact damage on
        // the gun depends on it.
        EXPECT_EQ(Health::Of(*hand->weaponPolygonCollider2D), player->health);
        world.Destroy(e);
        // Clears the character out before the next one is made, so two never stand in the world
        // together.
        world.Flush();
    }
}

TEST_F(HealthContentTest, TheTargetDummyIsAnEnemyLikeTargetWithAHiddenBar) {
    const Prefab* prefab = Assets::Load<Prefab>("templates/combat/TargetDummy.json");
    ASSERT_NE(prefab, nullptr);
    Entity* dummy = world.Instantiate(*prefab, Vector3(2, 1, 0), 0);
    EXPECT_EQ(dummy->layer(), Layers::NameToLayer("Enemy"));
    EXPECT_NE(dummy->GetComponent<Collider2D>(), nullptr);
    ASSERT_NE(dummy->GetComponent<SpriteRenderer>(), nullptr);
    EXPECT_NE(dummy->GetComponent<SpriteRenderer>()->sprite, nullptr);
    Health* health = Health::Of(*dummy);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->currentHealth, 100);
    ASSERT_NE(health->healthBar, nullptr);
    // The outer healthBar is the bar component and the inner one is its fill, whose x scale shows
    // the fraction.
    ASSERT_NE(health->healthBar->healthBar, nullptr);
    Frame();
    EXPECT_FALSE(health->healthBar->entity().activeSelf());
    InFrame([&] { health->TakeDamage(25); });
    EXPECT_EQ(health->currentHealth, 75);
    // 75 of 100 gives 0.75: the fill follows the health even while the bar is hidden.
    EXPECT_FLOAT_EQ(health->healthBar->healthBar->transform().localScale().x, 0.75f);
}

TEST_F(HealthContentTest, TheHudSitsInTheTopLeftClearOfTheSticksAndButtonsOnDesktopAndPhoneScreens) {
    world.LoadScene("MainGameScene");
    HeadlessBackend backend(world);
    struct Screen {
        int width, height;
    } screens[] = {{1280, 720}, {2400, 1080}, {1920, 1080}, {1334, 750}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        world.screenWidth = s.width;
        world.screenHeight = s.height;
        // The rectangles are read only after frames have run at the new size, and the components
        // are looked up again for each screen.
        backend.RunFrames(2);
        auto* ui = world.FindObjectOfType<HealthUI>();
        auto* text = world.FindObjectOfType<ScoreUI>();
        ASSERT_TRUE(ui && text);
        ASSERT_EQ(ui->healthHeartsList.size(), 5u);
        // The score text goes first and the five hearts after it, so hud.back() is the last heart.
        std::vector<Rect> hud{text->GetComponent<RectTransform>()->ScreenRect()};
        for (Entity* heart : ui->healthHeartsList)
            hud.push_back(heart->GetComponent<RectTransform>()->ScreenRect());

        Canvas* canvas = CanvasOf(ui->entity());
        ASSERT_NE(canvas, nullptr);
        // Screen pixels per canvas unit: at a factor of 1.5, the 20 units asked for below are 30
        // pixels.
        const float unit = canvas->scaleFactor();
        // Hearts at least 20 canvas units (a 16-pixel heart drawn at 1.5), about 3.5 mm on a 6-inch phone.
        EXPECT_GE(hud.back().height, 20 * unit);
        // Rectangles are in pixels with y growing upwards. On 1280 x 720, each must end by x = 640
        // and start no lower than y = 432.
        for (const Rect& r : hud) {
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.xMax(), float(s.width) * 0.5f) << "left half";
            EXPECT_GE(r.y, float(s.height) * 0.6f) << "top part";
            EXPECT_LE(r.yMax(), float(s.height));
        }
        Entity* controls = nullptr;
        // ForEachEntity hands out const entities, while the component search below is called on a
        // mutable one, hence the cast. If several entities bear the name, the last one visited is
        // kept.
        world.ForEachEntity([&](const Entity& e) {
            if (e.name() == "Controls") controls = const_cast<Entity*>(&e);
        });
        ASSERT_NE(controls, nullptr);
        // Takes in the nested rectangles too, so each control is tested by itself against the
        // score and every heart.
        for (RectTransform* control : controls->GetComponentsInChildren<RectTransform>()) {
            const Rect c = control->ScreenRect();
            for (const Rect& r : hud) {
                // Two rectangles overlap when each starts before the other ends, on both axes. The
                // comparisons are strict, so touching edges pass: a heart ending at x = 100 is
                // clear of a control starting at 100.
                const bool overlap = r.x < c.xMax() && c.x < r.xMax() && r.y < c.yMax() && c.y < r.yMax();
                EXPECT_FALSE(overlap) << control->name();
            }
        }
    }
}

}  // namespace
}  // namespace mh
