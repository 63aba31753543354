#include "ui/UiTypes.h"

#include "platform/runtime/ComponentRegistry.h"
#include "ui/BackAction.h"
#include "ui/DisplayHighScoresUI.h"
#include "ui/HealthUI.h"
#include "ui/HighScoreManager.h"
#include "ui/PauseMenuUI.h"
#include "ui/ScorePrefab.h"
#include "ui/ScoreUI.h"
#include "ui/WeaponStatusUI.h"

namespace mh {

void RegisterUiTypes(ComponentRegistry& registry) {
    registry.Register<HighScoreManager>("HighScoreManager");
    registry.Register<DisplayHighScoresUI>("DisplayHighScoresUI");
    registry.Register<ScorePrefab>("ScorePrefab");
    registry.Register<HealthUI>("HealthUI");
    registry.Register<ScoreUI>("ScoreUI");
    registry.Register<WeaponStatusUI>("WeaponStatusUI");
    registry.Register<PauseMenuUI>("PauseMenuUI")
        .Operation("ResumeGame", &PauseMenuUI::ResumeGame)
        .Operation("LoadMainMenu", &PauseMenuUI::LoadMainMenu)
        .Operation("IncreaseMusicVolume", &PauseMenuUI::IncreaseMusicVolume)
        .Operation("DecreaseMusicVolume", &PauseMenuUI::DecreaseMusicVolume)
        .Operation("IncreaseSoundsVolume", &PauseMenuUI::IncreaseSoundsVolume)
        .Operation("DecreaseSoundsVolume", &PauseMenuUI::DecreaseSoundsVolume);
    registry.Register<BackAction>("BackAction").Operation("Back", &BackAction::Back);
}

}  // namespace mh
