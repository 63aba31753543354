#pragma once
// The pause menu of the game scene. The game manager shows it by activating its entity and hides it by
// deactivating it; while it is shown game time stands still (time scale 0) and frame-based interface work
// goes on. It starts hidden: its entity is switched off when it is created, so authoring it active or not
// makes no difference and game time never stops at the scene's start.
//
// Each time it is shown it waits one frame (the managers have read their stored levels by then) and writes
// the music and sound levels as plain integers and the run's seed ("seed 1234567"), so a run can be played
// again with --seed. Every label is optional.
//
// Operations for its buttons: ResumeGame (the "back" action too: Escape or a pad's B; Escape is also the
// pause action, which the game manager handles, so a frame with both resumes once), LoadMainMenu, and the
// four volume steps, which step the music or sound-effect manager's level (20 and 0 are the ends) and show
// the level afterwards, changed or not.

#include <cstdint>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Text;

class PauseMenuUI : public Component {
public:
    Text* musicLevelText = nullptr;
    Text* soundsLevelText = nullptr;
    Text* seedText = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Closes the menu through the game manager, which puts the game back as it was paused.
    void ResumeGame();
    // "MainMenuScene" as the only scene; leaving the game scene hides the menu, which lets time run again.
    void LoadMainMenu();
    void IncreaseMusicVolume();
    void DecreaseMusicVolume();
    void IncreaseSoundsVolume();
    void DecreaseSoundsVolume();

    // The seed label's text.
    static std::string SeedText(uint64_t seed);

private:
    Routine InitializeUI();
    void ShowMusicLevel();
    void ShowSoundsLevel();
};

}  // namespace mh
