#pragma once
// The main menu (the scene "MainMenuScene"): play, quit, high scores, instructions, settings, and the
// return button of the high-score and instructions screens. The menu's screens are scenes loaded beside it:
// the character selector ("CharacterSelectorScene") in the selector view, with the five buttons shown, or
// the high scores ("HighScoreScene") or the instructions ("InstructionsScene") in its place, with only the
// return button shown.
//
// Before its first frame it lets game time run (a game left from its pause menu must not hold the menu
// still), starts the menu's music (GameResources' mainMenuMusic, no fade-out, 2 s in), loads the selector
// and hides the return button. The "back" action of a loaded screen's BackAction returns as the return
// button does. Switching views is answered only from the view it leaves (a second press in the same frame
// loads nothing twice), and coming back selects the button that left.
//
// The settings button opens the settings screen over the menu (settingsMenu); it is hidden with the
// others in the detail view. So are the daily button (the day's run, marked daily in its score entry) and
// the continue button, which shows only while a saved run is there to go on with.
//
// The run-code field takes a code another player shared (MURK-017Q-2XKC); its play button, or Return in
// the field, starts that run, read as --run reads it. A code that cannot be played starts nothing: the
// reason shows in the message line under the field (the words --run prints), until the code is edited.
// Field, button and message hide with the other buttons in the detail view.

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class BackAction;
class Entity;
class SettingsMenuUI;
class Text;
class TextInput;

class MainMenuUI : public Component {
public:
    static constexpr const char* kMainGameScene = "MainGameScene";
    static constexpr const char* kCharacterSelectorScene = "CharacterSelectorScene";
    static constexpr const char* kHighScoreScene = "HighScoreScene";
    static constexpr const char* kInstructionsScene = "InstructionsScene";

    Entity* playButton = nullptr;
    Entity* quitButton = nullptr;
    Entity* highScoresButton = nullptr;
    Entity* instructionsButton = nullptr;
    Entity* returnToMainMenuButton = nullptr;
    bool isInstructionSceneLoaded = false;
    bool isHighScoresSceneLoaded = false;
    Entity* settingsButton = nullptr;
    // The day's run (the same dungeons for everyone on this UTC date), and the run a closed game left,
    // shown only while there is one to continue.
    Entity* dailyButton = nullptr;
    Entity* continueButton = nullptr;
    SettingsMenuUI* settingsMenu = nullptr;
    Entity* runCodeRow = nullptr;  // the field and its play button
    TextInput* runCodeInput = nullptr;
    Text* runCodeMessage = nullptr;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void PlayGame();
    void QuitGame();
    void LoadHighScores();
    void LoadInstructions();
    void LoadCharacterSelector();
    void OpenSettings();
    void PlayDaily();
    void ContinueGame();
    // Starts the run of the code in the field, or shows why it cannot be played.
    void PlayCode();
    // The code was edited: it shows in capitals, as codes are printed, and an old complaint goes.
    void RunCodeEdited();

private:
    void ShowMenuButtons(bool shown);
    void LoadDetailScene(const char* scene, bool& flag, Entity* from);
    void WireBackActions();

    std::vector<Weak<BackAction>> wired_;
    Weak<Entity> leftFrom_;
};

}  // namespace mh
