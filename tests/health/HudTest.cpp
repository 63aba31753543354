// The hearts and the score text of the game screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HealthFixtures.h"
#include "combat/Health.h"
#include "core/StaticEventHandler.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "ui/HealthUI.h"
#include "ui/ScoreUI.h"

namespace mh {
namespace {

// Both tests share one game manager and one HUD built from its template. The constructor cannot
// use a fatal assertion, so when the template fails to load, hearts and score stay null and each
// test checks them first.
class HudTest : public test::HealthTest {
protected:
    HudTest() {
        gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
        const Prefab* hud = Assets::Load<Prefab>("templates/ui/HealthAndScore.json");
        EXPECT_NE(hud, nullptr);
        if (!hud) return;
        Entity* root = world.Instantiate(*hud);
        hearts = root->GetComponentInChildren<HealthUI>();
        score = root->GetComponentInChildren<ScoreUI>();
    }
    // Heart entities below the row that are not on their way out.
    std::vector<Entity*> Shown() const {
        std::vector<Entity*> shown;
        // A replaced heart stays among the children until the world is flushed, so those already
        // marked for destruction are left out here.
        for (Transform* child : hearts->transform().children())
            if (!child->entity().IsDestroyRequested()) shown.push_back(&child->entity());
        return shown;
    }

    GameManager* gameManager = nullptr;
    HealthUI* hearts = nullptr;
    ScoreUI* score = nullptr;
};

TEST_F(HudTest, HeartsCountStartedFifthsOfTheStartingHealthExactly) {
    ASSERT_TRUE(hearts && score);
    Player* player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(Shown().empty()) << "nothing before the first announcement";
    Frame();
    EXPECT_EQ(Shown().size(), 5u) << "the first frame announces full health";

    // The expected count is current health times five over starting health, rounded up and never
    // below zero. 21 of 100 gives 1.05 and so 2 hearts; 6 of 7 gives about 4.29 and so 5; -5 of 80
    // gives none.
    struct Case {
        int starting;
        int current;
        size_t hearts;
    } cases[] = {
        {100, 20, 1}, {100, 21, 2}, {80, 48, 3},  // 60 %: 3, where 0.6f × 100 ÷ 20 is just above 3
        {80, 80, 5},  {80, 1, 1},   {80, 0, 0},  {80, -5, 0}, {7, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.starting));
        // The event carries the fraction and the current health but not the starting health, so
        // that is set on the player before the event is raised.
        player->health->SetStartingHealth(c.starting);
        player->healthEvent->CallHealthChangedEvent(Health::HealthFraction(c.current, c.starting), c.current,
                                                    0);
        std::vector<Entity*> shown = Shown();
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(shown.size(), c.hearts);
        ASSERT_EQ(hearts->healthHeartsList.size(), c.hearts);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(hearts->healthHeartsList[i], shown[i]);
            // Hearts stand 16 units apart from zero, so the third one is at x = 32.
            EXPECT_EQ(shown[i]->GetComponent<RectTransform>()->anchoredPosition, Vector2(float(i) * 16, 0));
        }
    }
    // After the flush the raw child count must match the list, without the filter in Shown.
    world.Flush();
    EXPECT_EQ(hearts->transform().children().size(), hearts->healthHeartsList.size())
        << "the hearts replaced are gone";
}

TEST_F(HudTest, TheScoreTextGroupsThousandsAndShowsTheMultiplier) {
    ASSERT_TRUE(hearts && score);
    ASSERT_NE(score->scoreTextLabel, nullptr);
    Frame();
    EXPECT_EQ(score->scoreTextLabel->text, "SCORE: 0\nMULTIPLIER: x1") << "the authored text until a change";
    // The score is 64 bits wide: the last row is 30 times 2,147,483,647, far beyond a 32-bit
    // integer.
    struct Case {
        int64_t score;
        int multiplier;
        const char* text;
    } cases[] = {{0, 1, "SCORE: 0\nMULTIPLIER: x1"},
                 {12345, 3, "SCORE: 12,345\nMULTIPLIER: x3"},
                 {1234567, 30, "SCORE: 1,234,567\nMULTIPLIER: x30"},
                 {64424509410, 30, "SCORE: 64,424,509,410\nMULTIPLIER: x30"}};
    for (const Case& c : cases) {
        StaticEventHandler::CallScoreChangedEvent(c.score, c.multiplier);
        EXPECT_EQ(score->scoreTextLabel->text, c.text);
    }
    // From the game manager's own announcement.
    StaticEventHandler::CallMultiplierEvent(true);
    // The multiplier event has just raised the multiplier from 1 to 2, so 500 points count as
    // 1,000.
    StaticEventHandler::CallPointsScoredEvent(500);
    EXPECT_EQ(score->scoreTextLabel->text, "SCORE: 1,000\nMULTIPLIER: x2");
}

}  // namespace
}  // namespace mh
