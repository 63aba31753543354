#pragma once
// The pause menu of the game scene. The game manager shows it by activating its entity and hides it by
// deactivating it; while it is shown game time stands still (time scale 0) and frame-based interface work
// goes on. It starts hidden: its entity is switched off when it is created, so authoring it active or not
// makes no difference and game time never stops at the scene's start.
//
// Each time it is shown it waits one frame (the managers have read their stored levels by then) and writes
// the music and sound levels as plain integers, the run's seed ("seed 1234567") and its code
// ("MURK-0115-N87C"), so a run can be played again with --seed or --run. Every label is optional.
//
// Operations for its buttons: ResumeGame (the "back" action too: Escape or a pad's B; Escape is also the
// pause action, which the game manager handles, so a frame with both resumes once), LoadMainMenu, the
// four volume steps, which step the music or sound-effect manager's level (20 and 0 are the ends) and show
// the level afterwards, changed or not, and OpenSettings, which shows the settings screen (settingsMenu)
// over the menu. While that screen is open "back" closes it rather than resuming; each showing of the
// pause menu starts with it closed.
//
// Authored inactive or active, it starts hidden and shows whole on its first show: the hiding happens when
// it is created (every component is created when the scene loads, whether its entity is on or not), never
// when it is first shown.

#include <cstdint>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class SettingsMenuUI;
class Text;

class PauseMenuUI : public Component {
public:
    Text* musicLevelText = nullptr;
    Text* soundsLevelText = nullptr;
    Text* seedText = nullptr;
    Text* runCodeText = nullptr;
    SettingsMenuUI* settingsMenu = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Closes the menu through the game manager, which puts the game back as it was paused, at the next
    // frame: the press that chose it (a confirm) is then no longer new, so the game does not read it too
    // (a level end waiting for confirm does not descend on the press that resumed).
    void ResumeGame();
    // "MainMenuScene" as the only scene; leaving the game scene hides the menu, which lets time run again.
    void LoadMainMenu();
    void IncreaseMusicVolume();
    void DecreaseMusicVolume();
    void IncreaseSoundsVolume();
    void DecreaseSoundsVolume();
    void OpenSettings();

    // The seed label's text.
    static std::string SeedText(uint64_t seed);

private:
    Routine InitializeUI();
    Routine ResumeNextFrame();
    bool resumeAsked_ = false;
    void ShowMusicLevel();
    void ShowSoundsLevel();
};

}  // namespace mh
