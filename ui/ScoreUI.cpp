/*
 * Keeps a score label current by listening to the static score event while the component is
 * enabled. The label is found once on creation, as the class has no authored fields, and without
 * one the event is ignored.
 */
#include "ui/ScoreUI.h"

#include "core/StaticEventHandler.h"
#include "platform/runtime/Entity.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"

namespace mh {

void ScoreUI::OnCreate() {
    scoreTextLabel = entity().GetComponentInChildren<Text>(true);
}

void ScoreUI::OnEnable() {
    StaticEventHandler::OnScoreChanged.Subscribe(this, &ScoreUI::StaticEventHandler_OnScoreChanged);
}

// Must mirror OnEnable, or the static event would keep a disabled listener.
void ScoreUI::OnDisable() {
    StaticEventHandler::OnScoreChanged.Unsubscribe(this, &ScoreUI::StaticEventHandler_OnScoreChanged);
}

std::string ScoreUI::ScoreText(int64_t score, int multiplier) {
    return "SCORE: " + FormatScore(score) + "\nMULTIPLIER: x" + std::to_string(multiplier);
}

void ScoreUI::StaticEventHandler_OnScoreChanged(const ScoreChangedArgs& scoreChangedArgs) {
    if (scoreTextLabel) scoreTextLabel->text = ScoreText(scoreChangedArgs.score, scoreChangedArgs.multiplier);
}

}  // namespace mh
