/*
 * Fills the high-score list once at start, then turns stick input into scrolling. Start builds the
 * rows and then looks up the ScrollList at or above contentAnchor, which Update depends on;
 * without one the stick does nothing. A missing anchor or row template is logged and no rows are
 * made, while a missing manager still gives the one unfilled row.
 */
#include "ui/DisplayHighScoresUI.h"

#include <cmath>
#include <string>

#include "core/GameResources.h"
#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "ui/HighScoreManager.h"
#include "ui/LabelText.h"
#include "ui/ScorePrefab.h"

namespace mh {

void DisplayHighScoresUI::Fields(FieldVisitor& v) {
    v("contentAnchor", contentAnchor);
}

void DisplayHighScoresUI::Start() {
    DisplayScores();
    if (contentAnchor) list_ = contentAnchor->GetComponentInParent<ScrollList>();
}

void DisplayHighScoresUI::Update() {
    if (!list_) return;
    float y = Input::Stick("move").y;
    // A small dead zone, so a resting pad stick does not creep the list.
    if (std::fabs(y) < 0.2f) return;
    // A positive y lowers the offset. Unscaled time keeps the speed independent of the game's time
    // scale: y = 0.5 over a 1/60 s frame moves 0.5 * 240 / 60 = 2 units.
    list_->ScrollTo(list_->scrollOffset - y * kStickScrollSpeed * Time::UnscaledDeltaTime());
}

void DisplayHighScoresUI::DisplayScores() {
    if (!contentAnchor) {
        Log::Info("DisplayHighScoresUI has no contentAnchor");
        return;
    }
    GameResources* resources = GameResources::Instance();
    const Prefab* rowTemplate = resources ? resources->scorePrefab : nullptr;
    if (!rowTemplate) {
        Log::Info("No scorePrefab in GameResources");
        return;
    }
    HighScoreManager* manager = HighScoreManager::Instance();
    if (!manager) Log::Info("No HighScoreManager in the scene; the high-score list is empty");

    auto makeRow = [&]() -> ScorePrefab* {
        Entity* row = world().Instantiate(*rowTemplate, contentAnchor);
        // Null also when the row has no ScorePrefab; that row's entity still stays under the
        // anchor.
        return row ? row->GetComponent<ScorePrefab>() : nullptr;
    };
    int rank = 0;
    if (manager) {
        for (const Score& score : manager->GetHighScores().scoreList) {
            // Counted before the row is made, so a row that fails leaves a gap instead of shifting
            // later ranks.
            ++rank;
            ScorePrefab* row = makeRow();
            if (!row) continue;
            if (row->rankLabel) row->rankLabel->text = std::to_string(rank);
            if (row->nameLabel)
                row->nameLabel->text = FitLabel(score.playerName.value_or(""), *row->nameLabel);
            if (row->levelLabel)
                row->levelLabel->text = FitLabel(score.levelDescription.value_or(""), *row->levelLabel);
            if (row->scoreLabel) row->scoreLabel->text = FormatScore(score.playerScore);
        }
    }
    makeRow();
}

}  // namespace mh
