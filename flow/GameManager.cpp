#include "flow/GameManager.h"

#include <algorithm>
#include <cctype>

#include "combat/ActiveWeapon.h"
#include "combat/Health.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/DestroyedEvent.h"
#include "core/GameResources.h"
#include "core/HelperUtilities.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/Settings.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "enemies/Enemy.h"
#include "flow/IDungeonOverviewMap.h"
#include "flow/RunCode.h"
#include "platform/input/Input.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"
#include "player/CurrentPlayerSO.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "player/PlayerDetailsSO.h"
#include "rooms/InstantiatedRoom.h"
#include "ui/HighScoreManager.h"

namespace mh {

namespace {
// What GetSpawnPositionNearestToPlayer answers for a room without spawn cells.
constexpr float kNoSpawnPosition = 10000.f;
constexpr const char* kMainMenuScene = "MainMenuScene";
constexpr const char* kMainGameScene = "MainGameScene";

// Names and level names are shown in capitals; the pixel font has no other letters than ASCII ones.
std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsOver(GameState state) {
    return state == GameState::gameLost || state == GameState::gameWon || state == GameState::restartGame;
}

// The states a pause can begin in.
bool IsPausable(GameState state) {
    return state == GameState::playingLevel || state == GameState::engagingEnemies ||
           state == GameState::bossStage || state == GameState::engagingBoss;
}

// The states that stand in front of the one being played (which previousGameState then holds).
bool IsOverlayState(GameState state) {
    return state == GameState::gamePaused || state == GameState::dungeonOverviewMap;
}
}  // namespace

void GameManager::Fields(FieldVisitor& v) {
    v("pauseMenu", pauseMenu);
    v("messageTextLabel", messageTextLabel);
    v("ResetBtn", ResetBtn);
    v("runCodeText", runCodeText);
    v("confirmButton", confirmButton);
    v("fadeOverlay", fadeOverlay);
    v("dungeonLevelList", dungeonLevelList);
    v("currentDungeonLevelListIndex", currentDungeonLevelListIndex);
}

void GameManager::OnCreate() {
    SingletonComponent::OnCreate();
    if (!IsRegisteredInstance()) return;
    GameResources* resources = GameResources::Instance();
    playerDetails_ =
        resources && resources->currentPlayer ? resources->currentPlayer->playerDetails : nullptr;
    InstantiatePlayer();
}

void GameManager::InstantiatePlayer() {
    if (!playerDetails_ || !playerDetails_->playerPrefab) {
        Log::Info(
            "No player character chosen: GameResources currentPlayer names no playerDetails with a "
            "playerPrefab");
        return;
    }
    Entity* playerEntity = world().Instantiate(*playerDetails_->playerPrefab);
    if (!playerEntity) {
        Log::Info("The player character " + playerDetails_->playerPrefab->path() +
                  " could not be made; the game goes on without a player");
        return;
    }
    Player* player = playerEntity->GetComponent<Player>();
    if (!player) {
        Log::Info(playerDetails_->playerPrefab->path() + " has no Player");
        return;
    }
    player_ = player;
    playerDestroyedEvent_ = player->destroyedEvent;
    player->Initialize(playerDetails_);
}

Player* GameManager::GetPlayer() const {
    return player_.Get();
}

const Sprite* GameManager::GetPlayerMiniMapIcon() const {
    return playerDetails_ ? playerDetails_->playerMiniMapIcon : nullptr;
}

const DungeonLevelSO* GameManager::GetCurrentDungeonLevel() const {
    if (currentDungeonLevelListIndex < 0 || size_t(currentDungeonLevelListIndex) >= dungeonLevelList.size())
        return nullptr;
    return dungeonLevelList[size_t(currentDungeonLevelListIndex)];
}

InstantiatedRoom* GameManager::GetBossRoom() const {
    return bossRoom_.Get();
}

bool GameManager::IsGameOver() const {
    return IsOver(gameState) || (IsOverlayState(gameState) && IsOver(previousGameState));
}

void GameManager::Start() {
    scoreMultiplier_ = minScoreMultiplier;
    gameState = previousGameState = GameState::gameStarted;
    gameScore_ = 0;
    daily_ = RunSession::daily;
    // Taken once: a restart or the next game from the menu begins at the first level.
    if (RunSession::continueFrom && RunSession::continueFrom->seed == world().runSeed()) {
        continueFrom_ = std::move(RunSession::continueFrom);
        continued_ = true;
        daily_ = daily_ || continueFrom_->daily;
        if (!dungeonLevelList.empty())
            currentDungeonLevelListIndex =
                std::clamp(continueFrom_->level, 0, int(dungeonLevelList.size()) - 1);
        gameScore_ = continueFrom_->score;
        scoreMultiplier_ = std::clamp(continueFrom_->multiplier, minScoreMultiplier, maxScoreMultiplier);
        ApplyContinuedPlayer();
        StaticEventHandler::CallScoreChangedEvent(gameScore_, scoreMultiplier_);
    }
    RunSession::continueFrom.reset();
    SetMessage("", kWhite);
    if (pauseMenu && pauseMenu->activeSelf()) pauseMenu->SetActive(false);
    if (ResetBtn) ResetBtn->SetActive(false);
    if (confirmButton) confirmButton->SetActive(false);
    if (runCodeText) runCodeText->text = "RUN " + RunCodeText(world().runSeed());
    // The buttons live in the interface template, out of reach of authored calls into the scene's own
    // entities, so the manager listens to them itself.
    Weak<GameManager> self(this);
    if (Button* button = ResetBtn ? ResetBtn->GetComponent<Button>() : nullptr)
        button->onClick.AddListener([self] {
            if (GameManager* manager = self.Get()) manager->ResetLevel();
        });
    if (Button* button = confirmButton ? confirmButton->GetComponent<Button>() : nullptr)
        button->onClick.AddListener([self] {
            if (GameManager* manager = self.Get()) manager->confirmPressed_ = true;
        });
    // The first level is built unseen.
    StartRoutine(Fade(0, 1, 0, kBlack));
}

void GameManager::Update() {
    HandleGameState();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused && IsPausable(gameState)) PauseGameMenu();
}

void GameManager::HandleGameState() {
    // The restart button answers "confirm" too, for players without a pointer (a pad, the keyboard).
    if (ResetBtn && ResetBtn->activeInHierarchy() && gameState != GameState::gamePaused &&
        Input::GetButtonDown("confirm"))
        ResetLevel();

    switch (gameState) {
        case GameState::gameStarted: {
            const bool built = PlayDungeonLevel(currentDungeonLevelListIndex);
            gameState = GameState::playingLevel;
            // A level whose normal rooms hold no enemies moves on at once.
            if (built) RoomEnemiesDefeated();
            break;
        }
        case GameState::playingLevel:
        case GameState::bossStage:
            // Both in one frame: the pause wins, so closing it returns to the state that was played.
            if (Input::GetButtonDown("pause"))
                PauseGameMenu();
            else if (Input::GetButtonDown("map"))
                DisplayDungeonOverviewMap();
            break;
        case GameState::engagingEnemies:
        case GameState::engagingBoss:
        case GameState::gamePaused:
            if (Input::GetButtonDown("pause")) PauseGameMenu();
            break;
        case GameState::levelCompleted:
            // A boss message still on screen is moot now. The sequence's first step leaves
            // levelCompleted, so it starts once.
            StopSequences(false);
            levelCompletedRoutine_ = StartRoutine(LevelCompleted());
            break;
        case GameState::gameWon:
            if (previousGameState != GameState::gameWon) {
                StopSequences(false);
                StartRoutine(GameWon());
            }
            break;
        case GameState::gameLost:
            if (previousGameState != GameState::gameLost) {
                StopSequences(true);
                StartRoutine(GameLost());
            }
            break;
        case GameState::dungeonOverviewMap:
            if (Input::GetButtonUp("map")) ClearDungeonOverviewMap();
            break;
        case GameState::restartGame:
            RestartGame();
            break;
    }
}

bool GameManager::PlayDungeonLevel(int dungeonLevelListIndex) {
    // A new level drops what the last one still showed.
    StopRoutine(levelTextRoutine_);
    StopRoutine(buildFailedRoutine_);
    const DungeonLevelSO* level =
        dungeonLevelListIndex >= 0 && size_t(dungeonLevelListIndex) < dungeonLevelList.size()
            ? dungeonLevelList[size_t(dungeonLevelListIndex)]
            : nullptr;
    bool built = false;
    if (DungeonBuilder* builder = DungeonBuilder::Instance()) {
        // The build frees the rooms of the level before; a build that fails without an entrance would
        // otherwise leave both pointing at freed rooms.
        currentRoom_ = previousRoom_ = nullptr;
        // A continued run builds its level from the streams it was first built from: the same dungeon.
        RandomStreams& streams = world().random();
        for (size_t i = 0; i < size_t(RandomStream::Count); ++i) {
            RandomSource& source = streams[RandomStream(i)];
            if (continueFrom_)
                source.SetState(continueFrom_->streams[2 * i], continueFrom_->streams[2 * i + 1]);
            levelStartStreams_[2 * i] = source.StateWord(0);
            levelStartStreams_[2 * i + 1] = source.StateWord(1);
        }
        builder->setCurrentRoom = [this](Room& room) { SetCurrentRoom(&room); };
        // A failed build is logged by the builder itself.
        built = builder->GenerateDungeon(level);
    } else {
        Log::Error("No DungeonBuilder in the scene: the level cannot be built");
    }
    // No room entities stand anywhere: the player is told and offered the restart.
    if (!built || !currentRoom_) {
        buildFailedRoutine_ = StartRoutine(DungeonBuildFailed());
        return false;
    }
    StaticEventHandler::CallRoomChangedEvent(currentRoom_);

    if (Player* player = player_.Get()) {
        Vector3 centre(float(currentRoom_->lowerBounds.x + currentRoom_->upperBounds.x) * 0.5f,
                       float(currentRoom_->lowerBounds.y + currentRoom_->upperBounds.y) * 0.5f, 0.f);
        InstantiatedRoom* instantiatedRoom = currentRoom_->instantiatedRoom.Get();
        Vector3 spawnPosition = HelperUtilities::GetSpawnPositionNearestToPlayer(
            centre, instantiatedRoom ? instantiatedRoom->grid : nullptr, currentRoom_->spawnPositionArray);
        // A room without spawn cells leaves the player at its centre rather than far outside the dungeon.
        if (spawnPosition.x == kNoSpawnPosition && spawnPosition.y == kNoSpawnPosition)
            spawnPosition = centre;
        player->transform().SetPosition(spawnPosition);
    }
    if (DungeonBuilder* builder = DungeonBuilder::Instance(); builder && continueFrom_) {
        for (Room& room : builder->dungeonBuilderRoomDictionary)
            if (std::find(continueFrom_->clearedRooms.begin(), continueFrom_->clearedRooms.end(), room.id) !=
                continueFrom_->clearedRooms.end())
                room.isClearedOfEnemies = true;
        continueFrom_.reset();
    }
    levelTextRoutine_ = StartRoutine(DisplayDungeonLevelText());
    SaveRunPoint();
    return true;
}

void GameManager::SaveRunPoint() {
    if (IsGameOver() || !RunSession::onSavePoint) return;
    RunSavePoint point;
    point.seed = world().runSeed();
    point.contentVersion = kContentVersion;
    point.level = currentDungeonLevelListIndex;
    point.score = gameScore_;
    point.multiplier = scoreMultiplier_;
    point.streams = levelStartStreams_;
    point.daily = daily_;
    if (Player* player = player_.Get()) {
        if (player->health) point.health = player->health->currentHealth;
        for (const Weapon* weapon : player->weaponList)
            point.weapons.push_back({Assets::PathOf(weapon->weaponDetails), weapon->weaponClipRemainingAmmo,
                                     weapon->weaponRemainingAmmo});
        if (player->activeWeapon && player->activeWeapon->GetCurrentWeapon())
            point.activeWeapon = player->activeWeapon->GetCurrentWeapon()->weaponListPosition;
    }
    if (DungeonBuilder* builder = DungeonBuilder::Instance())
        for (const Room& room : builder->dungeonBuilderRoomDictionary)
            if (room.isClearedOfEnemies) point.clearedRooms.push_back(room.id);
    RunSession::onSavePoint(point);
}

void GameManager::ApplyContinuedPlayer() {
    Player* player = player_.Get();
    if (!player || !continueFrom_) return;
    // Before the player's health starts, so its first announcement carries the saved health.
    if (player->health)
        player->health->currentHealth =
            std::clamp(continueFrom_->health, 1, std::max(1, player->health->GetStartingHealth()));
    Weapon* active = nullptr;
    for (const RunSavedWeapon& saved : continueFrom_->weapons) {
        const WeaponDetailsSO* details = Assets::Load<WeaponDetailsSO>(saved.weapon);
        if (!details) continue;
        Weapon* weapon = nullptr;
        for (Weapon* held : player->weaponList)
            if (held->weaponDetails == details) weapon = held;
        if (!weapon) weapon = player->AddWeaponToPlayer(details);
        if (!weapon) continue;
        // As saved: a weapon of endless ammunition counts its total below zero.
        weapon->weaponRemainingAmmo = saved.total;
        weapon->weaponClipRemainingAmmo = saved.clip;
        if (weapon->weaponListPosition == continueFrom_->activeWeapon) active = weapon;
    }
    if (active && player->setActiveWeaponEvent)
        player->setActiveWeaponEvent->CallSetActiveWeaponEvent(active);
}

void GameManager::RoomEnemiesDefeated() {
    // A kill after the end (a shot still in flight when the player died) changes nothing, and a level
    // that is already ending ends once.
    if (IsGameOver() || world().scheduler().IsRunning(levelCompletedRoutine_)) return;
    bossRoom_ = nullptr;
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return;
    const Room* bossRecord = nullptr;
    for (Room& room : builder->dungeonBuilderRoomDictionary) {
        if (room.roomNodeType && room.roomNodeType->isBossRoom) {
            // With several boss rooms the last one met wins.
            bossRoom_ = room.instantiatedRoom.Get();
            bossRecord = &room;
            continue;
        }
        if (!room.isClearedOfEnemies) return;
    }
    const bool lastLevel = currentDungeonLevelListIndex >= int(dungeonLevelList.size()) - 1;
    // Behind the pause menu or the map the outcome is what closing them returns to.
    GameState& state = IsOverlayState(gameState) ? previousGameState : gameState;
    if (!bossRoom_ || bossRecord->isClearedOfEnemies) {
        state = lastLevel ? GameState::gameWon : GameState::levelCompleted;
        return;
    }
    // The boss stage has begun already: a second announcement opens nothing new.
    if (state == GameState::bossStage || state == GameState::engagingBoss) return;
    state = GameState::bossStage;
    bossStageRoutine_ = StartRoutine(BossStage());
}

void GameManager::PauseGameMenu() {
    Player* player = player_.Get();
    PlayerControl* control = player ? player->playerControl : nullptr;
    if (gameState == GameState::gamePaused) {
        if (pauseMenu) pauseMenu->SetActive(false);
        gameState = previousGameState;
        previousGameState = GameState::gamePaused;
        if (control) controlAfterPause_ ? control->EnablePlayer() : control->DisablePlayer();
        return;
    }
    if (!IsPausable(gameState)) return;
    controlAfterPause_ = control && !control->isPlayerMovementDisabled;
    if (pauseMenu) pauseMenu->SetActive(true);
    if (control) control->DisablePlayer();
    previousGameState = gameState;
    gameState = GameState::gamePaused;
}

void GameManager::SetPlayerControl(bool enabled) {
    if (enabled && IsGameOver()) return;
    if (gameState == GameState::gamePaused) {
        controlAfterPause_ = enabled;
        return;
    }
    if (gameState == GameState::dungeonOverviewMap && !FindOverviewMap()) {
        controlAfterMap_ = enabled;
        return;
    }
    Player* player = player_.Get();
    PlayerControl* control = player ? player->playerControl : nullptr;
    if (!control) return;
    enabled ? control->EnablePlayer() : control->DisablePlayer();
}

void GameManager::ResetLevel() {
    if (!isReset) isReset = true;
}

IDungeonOverviewMap* GameManager::FindOverviewMap() const {
    return world().FindObjectOfType<IDungeonOverviewMap>();
}

void GameManager::DisplayDungeonOverviewMap() {
    // The level title holds the player and the screen; a fade would be cut short by the map's own.
    if (isFading || world().scheduler().IsRunning(levelTextRoutine_)) return;
    if (IDungeonOverviewMap* map = FindOverviewMap()) {
        map->DisplayDungeonOverViewMap();
        return;
    }
    Player* player = player_.Get();
    PlayerControl* control = player ? player->playerControl : nullptr;
    controlAfterMap_ = control && !control->isPlayerMovementDisabled;
    previousGameState = gameState;
    gameState = GameState::dungeonOverviewMap;
    if (control) control->DisablePlayer();
}

void GameManager::ClearDungeonOverviewMap() {
    if (IDungeonOverviewMap* map = FindOverviewMap()) {
        map->ClearDungeonOverViewMap();
        return;
    }
    gameState = previousGameState;
    previousGameState = GameState::dungeonOverviewMap;
    Player* player = player_.Get();
    PlayerControl* control = player ? player->playerControl : nullptr;
    if (control) controlAfterMap_ ? control->EnablePlayer() : control->DisablePlayer();
}

void GameManager::CloseMenusForGameEnd() {
    if (gameState == GameState::dungeonOverviewMap) ClearDungeonOverviewMap();
    if (gameState == GameState::gamePaused) PauseGameMenu();
}

void GameManager::RestartGame() {
    if (restartRequested_) return;
    restartRequested_ = true;
    std::string why;
    if (!Assets::Locate(std::string("scenes/") + kMainMenuScene + ".json", why).empty()) {
        world().LoadScene(kMainMenuScene);
        return;
    }
    // Without a main menu the game starts over at once, as a new run with a seed of its own.
    const uint64_t seed = FreshShareableSeed();
    RunSession::daily = false;
    world().SeedRun(seed);
    Log::Info("seed " + std::to_string(seed));
    Log::Info("run " + RunCodeText(seed));
    world().LoadScene(kMainGameScene);
}

void GameManager::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &GameManager::StaticEventHandler_OnRoomChanged);
    StaticEventHandler::OnRoomEnemiesDefeated.Subscribe(
        this, &GameManager::StaticEventHandler_OnRoomEnemiesDefeated);
    StaticEventHandler::OnPointsScored.Subscribe(this, &GameManager::StaticEventHandler_OnPointsScored);
    StaticEventHandler::OnMultiplier.Subscribe(this, &GameManager::StaticEventHandler_OnMultiplier);
    if (DestroyedEvent* destroyedEvent = playerDestroyedEvent_.Get())
        destroyedEvent->OnDestroyed.Subscribe(this, &GameManager::DestroyedEvent_OnDestroyed);
}

void GameManager::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &GameManager::StaticEventHandler_OnRoomChanged);
    StaticEventHandler::OnRoomEnemiesDefeated.Unsubscribe(
        this, &GameManager::StaticEventHandler_OnRoomEnemiesDefeated);
    StaticEventHandler::OnPointsScored.Unsubscribe(this, &GameManager::StaticEventHandler_OnPointsScored);
    StaticEventHandler::OnMultiplier.Unsubscribe(this, &GameManager::StaticEventHandler_OnMultiplier);
    if (DestroyedEvent* destroyedEvent = playerDestroyedEvent_.Get())
        destroyedEvent->OnDestroyed.Unsubscribe(this, &GameManager::DestroyedEvent_OnDestroyed);
}

void GameManager::SetCurrentRoom(Room* room) {
    previousRoom_ = currentRoom_;
    currentRoom_ = room;
}

void GameManager::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    SetCurrentRoom(roomChangedEventArgs.room);
}

void GameManager::StaticEventHandler_OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& /*args*/) {
    RoomEnemiesDefeated();
    SaveRunPoint();
}

void GameManager::StaticEventHandler_OnPointsScored(const PointsScoredArgs& pointsScoredArgs) {
    // The score is final once the game is over: it has been ranked and stored.
    if (IsGameOver()) return;
    // In 64 bits: a 32-bit product of points and multiplier would wrap long before the score does.
    gameScore_ += int64_t(pointsScoredArgs.points) * int64_t(scoreMultiplier_);
    StaticEventHandler::CallScoreChangedEvent(gameScore_, scoreMultiplier_);
}

void GameManager::StaticEventHandler_OnMultiplier(const MultiplierArgs& multiplierArgs) {
    if (IsGameOver()) return;
    scoreMultiplier_ += multiplierArgs.multiplier ? 1 : -1;
    scoreMultiplier_ = std::clamp(scoreMultiplier_, minScoreMultiplier, maxScoreMultiplier);
    // Announced even when the clamp undid the change.
    StaticEventHandler::CallScoreChangedEvent(gameScore_, scoreMultiplier_);
}

void GameManager::DestroyedEvent_OnDestroyed(DestroyedEvent& /*destroyedEvent*/,
                                             const DestroyedEventArgs& /*destroyedEventArgs*/) {
    // A second death, or one after the win, leaves the result and its sequence alone.
    if (IsGameOver()) return;
    // The loss comes over the pause menu and the map: both close first, back to the state played.
    CloseMenusForGameEnd();
    // The player's own Destroyed has switched it off; the loss sequence starts from this state.
    previousGameState = gameState;
    gameState = GameState::gameLost;
}

// --- The overlay ----------------------------------------------------------------------------------------

void GameManager::SetOverlayAlpha(float alpha) {
    if (fadeOverlay) fadeOverlay->alpha = alpha;
}

void GameManager::SetMessage(const std::string& text, Color color) {
    if (!messageTextLabel) return;
    messageTextLabel->text = text;
    messageTextLabel->color = color;
}

void GameManager::StopSequences(bool everything) {
    if (everything) {
        StopAllRoutines();
    } else {
        const Scheduler& scheduler = world().scheduler();
        // Nothing to stop: the level title, which the win waits for, keeps its message and fade.
        if (!scheduler.IsRunning(bossStageRoutine_) && !scheduler.IsRunning(levelCompletedRoutine_)) return;
        StopRoutine(bossStageRoutine_);
        StopRoutine(levelCompletedRoutine_);
    }
    // A fade stopped part way never clears its flag; the next fade starts from a clean overlay.
    ++fadeCount_;
    isFading = false;
    SetMessage("", kWhite);
    if (ResetBtn) ResetBtn->SetActive(false);
    if (confirmButton) confirmButton->SetActive(false);
}

Routine GameManager::Fade(float startFadeAlpha, float targetFadeAlpha, float fadeSeconds,
                          Color backgroundColor) {
    const uint64_t fade = ++fadeCount_;
    isFading = true;
    if (Image* background = fadeOverlay ? fadeOverlay->GetComponent<Image>() : nullptr)
        background->color = backgroundColor;
    // No time to spread over: the target at once (no division by zero, and no wait for a frame time that
    // may be 0 while the game is paused).
    if (!(fadeSeconds > 0)) {
        SetOverlayAlpha(targetFadeAlpha);
        isFading = false;
        co_return;
    }
    float time = 0;
    while (time <= fadeSeconds) {
        time += Time::DeltaTime();
        const float f = std::clamp(time / fadeSeconds, 0.f, 1.f);
        SetOverlayAlpha(startFadeAlpha + (targetFadeAlpha - startFadeAlpha) * f);
        co_await NextFrame{};
        // A newer fade owns the overlay (and the flag) now: this one ends where it is.
        if (fade != fadeCount_) co_return;
    }
    isFading = false;
}

Routine GameManager::DisplayMessageRoutine(std::string text, Color textColor, float displaySeconds) {
    SetMessage(text, textColor);
    if (displaySeconds > 0) {
        float timer = displaySeconds;
        while (timer > 0 && !isReset) {
            timer -= Time::DeltaTime();
            co_await NextFrame{};
        }
    } else {
        while (!isReset)
            co_await NextFrame{};
    }
    co_await NextFrame{};
    SetMessage("", textColor);
    if (ResetBtn) ResetBtn->SetActive(false);
}

Routine GameManager::WaitForLevelText() {
    while (world().scheduler().IsRunning(levelTextRoutine_))
        co_await NextFrame{};
}

std::string GameManager::PlayerName() const {
    GameResources* resources = GameResources::Instance();
    return resources && resources->currentPlayer ? resources->currentPlayer->playerName : std::string();
}

Routine GameManager::DisplayDungeonLevelText() {
    co_await Fade(0, 1, 0, kBlack);
    SetPlayerControl(false);
    const DungeonLevelSO* level = GetCurrentDungeonLevel();
    // Texts are built before the co_await: a temporary inside its expression is not safe with every
    // compiler the game is built with.
    std::string title = "LEVEL " + std::to_string(currentDungeonLevelListIndex + 1) + "\n\n" +
                        Upper(level ? level->levelName : std::string());
    co_await DisplayMessageRoutine(std::move(title), kWhite, 2);
    SetPlayerControl(true);
    co_await Fade(1, 0, 2, kBlack);
}

Routine GameManager::BossStage() {
    if (InstantiatedRoom* boss = bossRoom_.Get()) {
        boss->entity().SetActive(true);
        boss->UnlockDoors(0);
    }
    co_await WaitForLevelText();
    co_await WaitSeconds{2};
    co_await Fade(0, 1, 2, kDim);
    std::string message = "WELL DONE  " + PlayerName() +
                          "!  YOU'VE SURVIVED ....SO FAR\n\nNOW FIND AND DEFEAT THE BOSS....GOOD LUCK!";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 5);
    co_await Fade(1, 0, 2, kDim);
}

Routine GameManager::LevelCompleted() {
    gameState = GameState::playingLevel;
    co_await WaitForLevelText();
    co_await WaitSeconds{2};
    co_await Fade(0, 1, 2, kDim);
    std::string message = "WELL DONE " + PlayerName() + "! \n\nYOU'VE SURVIVED THIS DUNGEON LEVEL";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 5);
    message = "COLLECT ANY LOOT ....THEN PRESS RETURN\n\nTO DESCEND FURTHER INTO THE DUNGEON";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 5);
    co_await Fade(1, 0, 2, kDim);
    // Frame waits go on behind the pause menu: "confirm" there (Return, a pad's A) must not start the
    // next level, so it counts only while the level is played, and the button hides meanwhile.
    confirmPressed_ = false;
    for (;;) {
        const bool playing = gameState == GameState::playingLevel;
        if (confirmButton && confirmButton->activeSelf() != playing) confirmButton->SetActive(playing);
        if (playing && (confirmPressed_ || Input::GetButtonDown("confirm"))) break;
        confirmPressed_ = false;
        co_await NextFrame{};
    }
    if (confirmButton) confirmButton->SetActive(false);
    co_await NextFrame{};
    // This level's end is over: the next level's completion check may end that one.
    levelCompletedRoutine_ = {};
    currentDungeonLevelListIndex += 1;
    // The completion check runs after every level start, so a level with nothing to fight in its normal
    // rooms opens its boss (or ends) at once.
    if (PlayDungeonLevel(currentDungeonLevelListIndex)) RoomEnemiesDefeated();
}

std::string GameManager::RankScore() {
    SetPlayerControl(false);
    // The run is over: nothing is left to continue.
    if (RunSession::onRunOver) RunSession::onRunOver();
    const int tableSize = Settings::numberOfHighScoresToSave;
    HighScoreManager* highScores = HighScoreManager::Instance();
    if (!highScores) Log::Info("No HighScoreManager in the scene: the score is not ranked");
    const int rank = highScores ? highScores->GetRank(gameScore_) : 0;
    if (rank < 1 || rank > tableSize)
        return "YOUR SCORE ISN'T RANKED IN THE TOP " + std::to_string(tableSize);
    std::string name = PlayerName();
    if (name.empty() && playerDetails_) name = Upper(playerDetails_->playerCharacterName);
    const DungeonLevelSO* level = GetCurrentDungeonLevel();
    Score score;
    score.playerName = name;
    score.levelDescription =
        RunSession::MarkLevelText("LEVEL " + std::to_string(currentDungeonLevelListIndex + 1) + " - " +
                                      Upper(level ? level->levelName : std::string()),
                                  daily_, continued_);
    score.playerScore = gameScore_;
    highScores->AddScore(std::move(score), rank);
    return "YOUR SCORE IS RANKED " + std::to_string(rank) + " IN THE TOP " + std::to_string(tableSize);
}

Routine GameManager::GameWon() {
    previousGameState = GameState::gameWon;
    const std::string rankText = RankScore();
    // A win on a level's first frame lets the level title finish before the overlay changes hands.
    co_await WaitForLevelText();
    co_await WaitSeconds{1};
    co_await Fade(0, 1, 2, kBlack);
    std::string message = "WELL DONE " + PlayerName() + "! YOU HAVE DEFEATED THE DUNGEON";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 3);
    co_await EndOfGame(rankText);
}

Routine GameManager::GameLost() {
    previousGameState = GameState::gameLost;
    const std::string rankText = RankScore();
    co_await WaitSeconds{1};
    co_await Fade(0, 1, 2, kBlack);
    for (Enemy* enemy : world().FindObjectsOfType<Enemy>())
        enemy->entity().SetActive(false);
    std::string message = "BAD LUCK " + PlayerName() + "! YOU HAVE SUCCUMBED TO THE DUNGEON";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 2);
    co_await EndOfGame(rankText);
}

Routine GameManager::EndOfGame(std::string rankText) {
    std::string message = "YOU SCORED " + FormatScore(gameScore_) + "\n\n" + rankText;
    co_await DisplayMessageRoutine(std::move(message), kWhite, 4);
    if (ResetBtn) ResetBtn->SetActive(true);
    message = "PRESS BUTTON TO RESTART THE GAME";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 0);
    gameState = GameState::restartGame;
}

Routine GameManager::DungeonBuildFailed() {
    SetPlayerControl(false);
    co_await Fade(0, 1, 0, kBlack);
    if (ResetBtn) ResetBtn->SetActive(true);
    std::string message = "THE DUNGEON COULD NOT BE BUILT\n\nPRESS BUTTON TO RESTART THE GAME";
    co_await DisplayMessageRoutine(std::move(message), kWhite, 0);
    gameState = GameState::restartGame;
}

}  // namespace mh
