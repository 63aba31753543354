/*
 * Ties the names used in templates and scenes to the interface's component classes, and operation
 * names to their member functions. Each Register call starts a chain, and the Operation calls
 * after it belong to that type alone. It only fills the registry it is given and creates no
 * component itself.
 */
#include "ui/UiTypes.h"

#include "platform/runtime/ComponentRegistry.h"
#include "ui/BackAction.h"
#include "ui/CharacterSelectorUI.h"
#include "ui/DisplayHighScoresUI.h"
#include "ui/DungeonMap.h"
#include "ui/HandedMirror.h"
#include "ui/HealthUI.h"
#include "ui/HighScoreManager.h"
#include "ui/InterfaceSettings.h"
#include "ui/MainMenuUI.h"
#include "ui/Minimap.h"
#include "ui/PauseMenuUI.h"
#include "ui/PlayerSelectionUI.h"
#include "ui/ScorePrefab.h"
#include "ui/ScoreUI.h"
#include "ui/ScreenShake.h"
#include "ui/SettingRow.h"
#include "ui/SettingsMenuUI.h"
#include "ui/TouchControlsLayout.h"
#include "ui/WeaponStatusUI.h"

namespace mh {

// The strings are what the data spells out, as in a row's "type": "SettingRow". Renaming a class
// is free as long as its string stays; changing a string means changing the data that uses it.
void RegisterUiTypes(ComponentRegistry& registry) {
    registry.Register<HighScoreManager>("HighScoreManager");
    registry.Register<DisplayHighScoresUI>("DisplayHighScoresUI");
    registry.Register<ScorePrefab>("ScorePrefab");
    registry.Register<HealthUI>("HealthUI");
    registry.Register<ScoreUI>("ScoreUI");
    // No operations: this display is driven by the player's weapon events, not by calls from
    // buttons.
    registry.Register<WeaponStatusUI>("WeaponStatusUI");
    // OpenSettings is registered here and again for MainMenuUI; the two do not clash, as each is
    // tied to its own class.
    registry.Register<PauseMenuUI>("PauseMenuUI")
        .Operation("ResumeGame", &PauseMenuUI::ResumeGame)
        .Operation("LoadMainMenu", &PauseMenuUI::LoadMainMenu)
        .Operation("IncreaseMusicVolume", &PauseMenuUI::IncreaseMusicVolume)
        .Operation("DecreaseMusicVolume", &PauseMenuUI::DecreaseMusicVolume)
        .Operation("IncreaseSoundsVolume", &PauseMenuUI::IncreaseSoundsVolume)
        .Operation("DecreaseSoundsVolume", &PauseMenuUI::DecreaseSoundsVolume)
        .Operation("OpenSettings", &PauseMenuUI::OpenSettings);
    registry.Register<BackAction>("BackAction").Operation("Back", &BackAction::Back);
    registry.Register<MainMenuUI>("MainMenuUI")
        .Operation("PlayGame", &MainMenuUI::PlayGame)
        .Operation("QuitGame", &MainMenuUI::QuitGame)
        .Operation("LoadHighScores", &MainMenuUI::LoadHighScores)
        .Operation("LoadInstructions", &MainMenuUI::LoadInstructions)
        .Operation("LoadCharacterSelector", &MainMenuUI::LoadCharacterSelector)
        .Operation("OpenSettings", &MainMenuUI::OpenSettings)
        .Operation("PlayDaily", &MainMenuUI::PlayDaily)
        .Operation("ContinueGame", &MainMenuUI::ContinueGame)
        .Operation("PlayCode", &MainMenuUI::PlayCode)
        .Operation("RunCodeEdited", &MainMenuUI::RunCodeEdited);
    registry.Register<CharacterSelectorUI>("CharacterSelectorUI")
        .Operation("NextCharacter", &CharacterSelectorUI::NextCharacter)
        .Operation("PreviousCharacter", &CharacterSelectorUI::PreviousCharacter)
        .Operation("UpdatePlayerName", &CharacterSelectorUI::UpdatePlayerName);
    registry.Register<PlayerSelectionUI>("PlayerSelectionUI");
    // isOpen is left out, so it can be asked from C++ but not named as an operation.
    registry.Register<SettingsMenuUI>("SettingsMenuUI")
        .Operation("Open", &SettingsMenuUI::Open)
        .Operation("Close", &SettingsMenuUI::Close)
        .Operation("ResetToDefaults", &SettingsMenuUI::ResetToDefaults);
    // Only the button operations need names; focus moves and confirms reach the row through its
    // FocusTarget overrides.
    registry.Register<SettingRow>("SettingRow")
        .Operation("Increase", &SettingRow::Increase)
        .Operation("Decrease", &SettingRow::Decrease);
    registry.Register<InterfaceSettings>("InterfaceSettings");
    // Apply takes a struct of settings and is called from C++, so no operation is listed.
    registry.Register<TouchControlsLayout>("TouchControlsLayout");
    registry.Register<HandedMirror>("HandedMirror");
    registry.Register<ScreenShake>("ScreenShake");
    registry.Register<Minimap>("Minimap");
    // The operation strings must be matched letter for letter, the capital V in OverView included.
    registry.Register<DungeonMap>("DungeonMap")
        .Operation("DisplayDungeonOverViewMap", &DungeonMap::DisplayDungeonOverViewMap)
        .Operation("ClearDungeonOverViewMap", &DungeonMap::ClearDungeonOverViewMap);
}

}  // namespace mh
