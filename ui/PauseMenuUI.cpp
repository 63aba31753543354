/*
 * Ties the pause menu's effects to its entity being active: OnEnable stops game time and refreshes
 * the labels, and OnDisable starts time again, however the menu came to be hidden. Resuming does
 * not hide the menu directly but asks the game manager a frame later, and the manager's change
 * then leads to OnDisable. The volume levels live in the audio managers, and the labels only copy
 * them.
 */
#include "ui/PauseMenuUI.h"

#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundEffectManager.h"
#include "flow/GameManager.h"
#include "flow/RunCode.h"
#include "platform/input/Input.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Text.h"
#include "ui/SettingsMenuUI.h"

namespace mh {

namespace {
constexpr const char* kMainMenuScene = "MainMenuScene";
}  // namespace

void PauseMenuUI::Fields(FieldVisitor& v) {
    v("musicLevelText", musicLevelText);
    v("soundsLevelText", soundsLevelText);
    v("seedText", seedText);
    v("runCodeText", runCodeText);
    v("settingsMenu", settingsMenu);
}

void PauseMenuUI::OnCreate() {
    // Hidden from the start, before any OnEnable could stop game time.
    if (entity().activeSelf()) entity().SetActive(false);
}

void PauseMenuUI::OnEnable() {
    Time::SetTimeScale(0);
    // The settings screen may still be open from the last showing, and while it is open Update
    // would ignore "back".
    if (settingsMenu && settingsMenu->isOpen()) settingsMenu->Close();
    StartRoutine(InitializeUI());
}

void PauseMenuUI::OnDisable() {
    // Clears a request still waiting when the menu is hidden; a flag left set would make
    // ResumeGame ignore every press of the next showing.
    resumeAsked_ = false;
    Time::SetTimeScale(1);
}

void PauseMenuUI::Update() {
    // The settings screen's own navigator answers "back" while it is open.
    if (settingsMenu && settingsMenu->isOpen()) return;
    // A press that is also "pause" is left to the game manager, and one a navigator has already
    // used this frame is not used twice.
    if (Input::GetButtonDown("back") && !Input::GetButtonDown("pause") &&
        !FocusNavigator::BackTakenThisFrame(world()))
        ResumeGame();
}

std::string PauseMenuUI::SeedText(uint64_t seed) {
    return "seed " + std::to_string(seed);
}

Routine PauseMenuUI::InitializeUI() {
    // The wait counts frames, not game time, so it ends although the time scale is 0.
    co_await NextFrame{};
    ShowSoundsLevel();
    ShowMusicLevel();
    if (seedText) seedText->text = SeedText(world().runSeed());
    if (runCodeText) runCodeText->text = RunCodeText(world().runSeed());
}

void PauseMenuUI::ShowMusicLevel() {
    if (!musicLevelText) return;
    // Without a manager the label keeps the text it had.
    if (MusicManager* music = MusicManager::Instance())
        musicLevelText->text = std::to_string(music->musicVolume);
}

void PauseMenuUI::ShowSoundsLevel() {
    if (!soundsLevelText) return;
    if (SoundEffectManager* sounds = SoundEffectManager::Instance())
        soundsLevelText->text = std::to_string(sounds->soundsVolume);
}

void PauseMenuUI::ResumeGame() {
    // Several presses before the next frame start a single routine.
    if (resumeAsked_) return;
    resumeAsked_ = true;
    StartRoutine(ResumeNextFrame());
}

Routine PauseMenuUI::ResumeNextFrame() {
    co_await NextFrame{};
    // Cleared before the state check, so a later press works even if this one finds nothing to
    // resume.
    resumeAsked_ = false;
    // The pause action may have closed the menu meanwhile.
    GameManager* gameManager = GameManager::Instance();
    if (gameManager && gameManager->gameState == GameState::gamePaused) gameManager->PauseGameMenu();
}

void PauseMenuUI::LoadMainMenu() {
    std::string why;
    // The scene file is looked for first: an empty result means it was not found, with the reason
    // in why. The pause menu then stays open and the game scene stays loaded.
    if (Assets::Locate(std::string("scenes/") + kMainMenuScene + ".json", why).empty()) {
        Log::Info(std::string("No ") + kMainMenuScene + " to return to (" + why + ")");
        return;
    }
    world().LoadScene(kMainMenuScene);
}

void PauseMenuUI::OpenSettings() {
    if (settingsMenu) settingsMenu->Open();
}

// All four volume steps work alike: the manager changes its level and the label is read back from
// it, so the limits are the manager's concern and the label cannot drift from the real value.
void PauseMenuUI::IncreaseMusicVolume() {
    if (MusicManager* music = MusicManager::Instance()) music->IncreaseMusicVolume();
    ShowMusicLevel();
}

void PauseMenuUI::DecreaseMusicVolume() {
    if (MusicManager* music = MusicManager::Instance()) music->DecreaseMusicVolume();
    ShowMusicLevel();
}

void PauseMenuUI::IncreaseSoundsVolume() {
    if (SoundEffectManager* sounds = SoundEffectManager::Instance()) sounds->IncreaseSoundsVolume();
    ShowSoundsLevel();
}

void PauseMenuUI::DecreaseSoundsVolume() {
    if (SoundEffectManager* sounds = SoundEffectManager::Instance()) sounds->DecreaseSoundsVolume();
    ShowSoundsLevel();
}

}  // namespace mh
