/*
 * Runs the main menu as one of two views, told apart by the two loaded flags: both false is the
 * selector view, one true is a detail view. LoadDetailScene and LoadCharacterSelector move between
 * the views by swapping additive scenes and toggling the buttons, and each returns early if its
 * view has already been left. The ways to start a run set the world's seed or the RunSession
 * values where they need to, then load the game scene, which reads nothing from the menu itself.
 * Update keeps looking for BackActions, because the scenes holding them come and go while the menu
 * stays.
 */
#include "ui/MainMenuUI.h"

#include <algorithm>
#include <cctype>

#include "audio/MusicManager.h"
#include "audio/MusicTrackSO.h"
#include "core/GameResources.h"
#include "flow/RunCode.h"
#include "flow/RunSave.h"
#include "flow/RunSession.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "ui/BackAction.h"
#include "ui/SettingsMenuUI.h"

namespace mh {

namespace {
// Accepts a null entity, so a menu authored without some button still works, and calls SetActive
// only on a real change.
void Show(Entity* e, bool shown) {
    if (e && e->activeSelf() != shown) e->SetActive(shown);
}
}  // namespace

void MainMenuUI::Fields(FieldVisitor& v) {
    v("playButton", playButton);
    v("quitButton", quitButton);
    v("highScoresButton", highScoresButton);
    v("instructionsButton", instructionsButton);
    v("returnToMainMenuButton", returnToMainMenuButton);
    v("isInstructionSceneLoaded", isInstructionSceneLoaded);
    v("isHighScoresSceneLoaded", isHighScoresSceneLoaded);
    v("settingsButton", settingsButton);
    v("settingsMenu", settingsMenu);
    v("dailyButton", dailyButton);
    v("continueButton", continueButton);
    v("runCodeRow", runCodeRow);
    v("runCodeInput", runCodeInput);
    v("runCodeMessage", runCodeMessage);
}

void MainMenuUI::Start() {
    Time::SetTimeScale(1);
    GameResources* resources = GameResources::Instance();
    if (MusicManager* music = MusicManager::Instance()) {
        // Without the resources or the track the menu still starts; only the log tells of it.
        if (resources && resources->mainMenuMusic)
            music->PlayMusic(resources->mainMenuMusic.get(), 0, 2);
        else
            Log::Info("No mainMenuMusic in GameResources");
    }
    world().LoadScene(kCharacterSelectorScene, LoadSceneMode::Additive);
    Show(returnToMainMenuButton, false);
    Show(continueButton, LoadRunSave().has_value());
}

void MainMenuUI::Update() {
    WireBackActions();
}

void MainMenuUI::WireBackActions() {
    // Entries whose BackAction went with its unloaded scene are dropped first, so the list does
    // not grow with each visit to a screen.
    std::erase_if(wired_, [](const Weak<BackAction>& b) { return !b.Get(); });
    for (BackAction* back : world().FindObjectsOfType<BackAction>()) {
        // A BackAction in another scene, the menu's own included, gets no listener from here.
        Scene* scene = back->entity().scene();
        if (!scene || (scene->name != kHighScoreScene && scene->name != kInstructionsScene)) continue;
        // This runs every frame, so without the check the same BackAction would gain another
        // listener per frame.
        if (std::any_of(wired_.begin(), wired_.end(),
                        [&](const Weak<BackAction>& b) { return b.Get() == back; }))
            continue;
        wired_.push_back(back);
        // The listener belongs to the BackAction and may outlive the menu, so it holds a weak
        // reference and does nothing once the menu is gone.
        Weak<MainMenuUI> self = this;
        back->onBack.AddListener([self] {
            if (MainMenuUI* menu = self.Get()) menu->LoadCharacterSelector();
        });
    }
}

void MainMenuUI::ShowMenuButtons(bool shown) {
    Show(playButton, shown);
    Show(quitButton, shown);
    Show(highScoresButton, shown);
    Show(instructionsButton, shown);
    Show(settingsButton, shown);
    Show(dailyButton, shown);
    // The save is looked up again at each return to the menu view, as this button depends on more
    // than the view.
    Show(continueButton, shown && LoadRunSave().has_value());
    Show(runCodeRow, shown);
    if (runCodeMessage) Show(&runCodeMessage->entity(), shown);
}

void MainMenuUI::PlayGame() {
    world().LoadScene(kMainGameScene);
}

void MainMenuUI::PlayDaily() {
    // The date is read once and used for both the seed and the log, so the two agree even if
    // midnight UTC passes in between.
    const std::string date = TodayUtc();
    const uint64_t seed = DailySeed(date);
    RunSession::daily = true;
    world().SeedRun(seed);
    Log::Info("daily run of " + date);
    Log::Info("seed " + std::to_string(seed));
    Log::Info("run " + RunCodeText(seed));
    world().LoadScene(kMainGameScene);
}

void MainMenuUI::ContinueGame() {
    // The save is loaded afresh, since it may have gone after the button was shown. In that case
    // the button is hidden and no run starts.
    std::optional<RunSavePoint> save = LoadRunSave();
    if (!save) {
        Show(continueButton, false);
        return;
    }
    world().SeedRun(save->seed);
    RunSession::daily = save->daily;
    // Levels are stored from 0, so a save with level 2 is logged as level 3.
    Log::Info("continuing the saved run on level " + std::to_string(save->level + 1));
    Log::Info("seed " + std::to_string(save->seed));
    Log::Info("run " + RunCodeText(save->seed));
    // The move comes after the last use of save's fields, because its contents must not be relied
    // on afterwards.
    RunSession::continueFrom = std::move(save);
    world().LoadScene(kMainGameScene);
}

void MainMenuUI::PlayCode() {
    if (!runCodeInput) return;
    std::string error;
    // Parsing comes before any change, so a refused code leaves the seed and the session as they
    // were.
    std::optional<RunCode> code = RunCode::ParsePlayable(runCodeInput->text, error);
    if (!code) {
        Log::Info(error);
        if (runCodeMessage) runCodeMessage->text = error;
        return;
    }
    if (runCodeMessage) runCodeMessage->text.clear();
    RunSession::daily = false;
    // Drops a save point that ContinueGame may have left in the session, so the typed code decides
    // the run.
    RunSession::continueFrom.reset();
    world().SeedRun(code->seed);
    Log::Info("seed " + std::to_string(code->seed));
    Log::Info("run " + RunCodeText(code->seed));
    world().LoadScene(kMainGameScene);
}

void MainMenuUI::RunCodeEdited() {
    // The cast matters: toupper is undefined for negative values, and bytes of non-ASCII
    // characters can be negative as plain char.
    if (runCodeInput)
        for (char& c : runCodeInput->text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    if (runCodeMessage) runCodeMessage->text.clear();
}

void MainMenuUI::QuitGame() {
    world().quitRequested = true;
}

// flag is the caller's own loaded flag, passed by reference. It is set right here and not when the
// scene has arrived, so the check above it already refuses a further call in the same frame. With
// the high scores open, LoadInstructions therefore does nothing.
void MainMenuUI::LoadDetailScene(const char* scene, bool& flag, Entity* from) {
    if (isHighScoresSceneLoaded || isInstructionSceneLoaded) return;
    ShowMenuButtons(false);
    flag = true;
    world().UnloadScene(kCharacterSelectorScene);
    Show(returnToMainMenuButton, true);
    world().LoadScene(scene, LoadSceneMode::Additive);
    leftFrom_ = from;
}

void MainMenuUI::LoadHighScores() {
    LoadDetailScene(kHighScoreScene, isHighScoresSceneLoaded, highScoresButton);
}

void MainMenuUI::LoadInstructions() {
    LoadDetailScene(kInstructionsScene, isInstructionSceneLoaded, instructionsButton);
}

// Leaves whichever detail view is open. Clearing its flag makes a further call return at the first
// line, so the return button and a "back" press in one frame reload the selector once.
void MainMenuUI::LoadCharacterSelector() {
    if (!isHighScoresSceneLoaded && !isInstructionSceneLoaded) return;
    Show(returnToMainMenuButton, false);
    if (isHighScoresSceneLoaded) {
        world().UnloadScene(kHighScoreScene);
        isHighScoresSceneLoaded = false;
    } else if (isInstructionSceneLoaded) {
        world().UnloadScene(kInstructionsScene);
        isInstructionSceneLoaded = false;
    }
    // The buttons are active again before the navigator is asked to select one of them. The
    // selection is skipped if the menu has no navigator or the remembered entity is gone.
    ShowMenuButtons(true);
    world().LoadScene(kCharacterSelectorScene, LoadSceneMode::Additive);
    if (Entity* from = leftFrom_.Get())
        if (auto* navigator = GetComponent<FocusNavigator>())
            if (auto* button = from->GetComponent<Button>()) navigator->Select(button);
}

void MainMenuUI::OpenSettings() {
    if (settingsMenu) settingsMenu->Open();
}

}  // namespace mh
