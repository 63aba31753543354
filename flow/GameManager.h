#pragma once
// Runs one game: the game state, the current room, the score, the pause menu and the overview map, and
// the timed sequences on the full-screen overlay (level title, boss stage, level end, win, loss). There
// is one in the game scene, reached through GameManager::Instance().
//
// It makes the player from the chosen character when it is created; its first frame builds the first
// level, puts the player in the entrance and shows the level title. Points scored add points × multiplier
// (in 64 bits, so neither the product nor the score wraps), hits and misses move the multiplier within
// 1 … 30, and every change is announced as a score change. After every level start and every room whose
// enemies are defeated the completion check decides between the boss stage, the level end and the win.
// The player's destroyed event loses the game.
//
// The end of the game is final: once the state is gameLost, gameWon or restartGame (IsGameOver), the
// completion check, the player's destroyed event, points and multiplier changes do nothing, so a shot
// still in flight or a second death cannot overwrite the result or run its sequence twice. Parts that
// write gameState themselves (the enemy spawner) ask IsGameOver first.
//
// Sequences share one overlay: one fade runs at a time (a new fade ends the running one, whose waiting
// sequence then goes on), the boss, level-end and win sequences wait for the level title to finish, a
// level end or a win ends a boss message still showing, and the loss stops every sequence first. Frame waits
// go on while the pause menu has stopped game time, so the level end reads "confirm" (Return, a pad's A, or
// the on-screen button shown while it waits) only outside the pause.
//
// The player's control: the sequences take it and give it back through SetPlayerControl. While the game is
// paused that only records what resuming gives back, so resuming during a level title or a teleport
// leaves the player held as it was; once the game is over the player stays held.
//
// Input: the actions "pause" (Escape, a pad's Start, the on-screen pause button), "map" (Tab, a pad's Back,
// the on-screen map button; the map shows while the action is held) and "confirm". Escape and Tab in the
// same frame: the pause wins and the map waits for its next press.
//
// Save points: at every level's start and after every room cleared, the run (its seed, level, score,
// multiplier, the player's health, weapons and ammunition, the rooms cleared, and the random streams as
// the level's build found them) goes to RunSession::onSavePoint; the end of the game calls
// RunSession::onRunOver. A game that starts with RunSession::continueFrom set takes that point: its level
// is built again from the saved streams (the same dungeon), its cleared rooms stay cleared, and the player
// has what was saved. Its score entry is marked continued, and a daily run's is marked daily. The end
// screens show the run's code above the restart button (runCodeText).
//
// A level that cannot be built shows a message and the restart button. Restarting loads "MainMenuScene"
// when the game has one, and otherwise starts a new run of "MainGameScene" with a fresh seed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "core/StaticEventHandler.h"
#include "flow/RunSession.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace mh {

class CanvasGroup;
class DestroyedEvent;
class Entity;
class IDungeonOverviewMap;
class Image;
class InstantiatedRoom;
class Player;
class Text;
struct DestroyedEventArgs;
struct DungeonLevelSO;
struct PlayerDetailsSO;
struct Room;
struct Sprite;

// Stored as a 32-bit integer; the values are fixed.
enum class GameState : int32_t {
    gameStarted = 0,
    playingLevel = 1,
    engagingEnemies = 2,
    bossStage = 3,
    engagingBoss = 4,
    levelCompleted = 5,
    gameWon = 6,
    gameLost = 7,
    gamePaused = 8,
    dungeonOverviewMap = 9,
    restartGame = 10
};

inline std::span<const EnumName<GameState>> EnumNames(GameState*) {
    static const EnumName<GameState> names[] = {{GameState::gameStarted, "gameStarted"},
                                                {GameState::playingLevel, "playingLevel"},
                                                {GameState::engagingEnemies, "engagingEnemies"},
                                                {GameState::bossStage, "bossStage"},
                                                {GameState::engagingBoss, "engagingBoss"},
                                                {GameState::levelCompleted, "levelCompleted"},
                                                {GameState::gameWon, "gameWon"},
                                                {GameState::gameLost, "gameLost"},
                                                {GameState::gamePaused, "gamePaused"},
                                                {GameState::dungeonOverviewMap, "dungeonOverviewMap"},
                                                {GameState::restartGame, "restartGame"}};
    return names;
}

class GameManager : public SingletonComponent<GameManager> {
public:
    // --- Authored ---------------------------------------------------------------------------------------
    // The pause menu; hidden except while paused.
    Entity* pauseMenu = nullptr;
    // The centre-screen message.
    Text* messageTextLabel = nullptr;
    // The restart button: shown by the end-of-game sequences before their last wait, hidden whenever a
    // message ends; pressing it (or "confirm" while it shows) calls ResetLevel.
    Entity* ResetBtn = nullptr;
    // Shown with the restart button: the run's code ("RUN MURK-0115-NM7X"), to share or play again.
    Text* runCodeText = nullptr;
    // Shown while the level end waits for "confirm"; pressing it counts as "confirm".
    Entity* confirmButton = nullptr;
    // The full-screen group the fades animate (opacity 0 … 1); its entity's Image is the background whose
    // colour a fade sets.
    CanvasGroup* fadeOverlay = nullptr;
    // The levels in playing order, and the index of the one being played (its authored value is the
    // first level played).
    std::vector<const DungeonLevelSO*> dungeonLevelList;
    int currentDungeonLevelListIndex = 0;

    // --- State ------------------------------------------------------------------------------------------
    // Set once the restart button is pressed; never cleared (the scene is left).
    bool isReset = false;
    // The current state and the one to go back to after the pause menu or the overview map; also the mark
    // by which an end-of-game sequence starts only once. The enemy spawner and the overview map write them
    // too.
    GameState gameState = GameState::gameStarted;
    GameState previousGameState = GameState::gameStarted;
    // A fade is running (the map action does nothing then).
    bool isFading = false;

    // Highest and lowest multiplier.
    static constexpr int maxScoreMultiplier = 30;
    static constexpr int minScoreMultiplier = 1;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    // The application going to the background (or behind a full-screen advertisement) pauses the game, so
    // it comes back to the pause menu rather than to a running fight.
    void OnApplicationPause(bool paused) override;

    // The player made from the chosen character when the manager was created; null without one.
    Player* GetPlayer() const;
    // The chosen character's minimap icon, or null.
    const Sprite* GetPlayerMiniMapIcon() const;
    // dungeonLevelList[currentDungeonLevelListIndex], or null outside the list.
    const DungeonLevelSO* GetCurrentDungeonLevel() const;

    // previousRoom = currentRoom; currentRoom = room. The dungeon builder makes a level's entrance
    // current through this while it builds.
    void SetCurrentRoom(Room* room);
    Room* GetCurrentRoom() const { return currentRoom_; }
    Room* GetPreviousRoom() const { return previousRoom_; }
    // The boss room found by the last completion check, or null.
    InstantiatedRoom* GetBossRoom() const;

    int64_t GetGameScore() const { return gameScore_; }
    int GetScoreMultiplier() const { return scoreMultiplier_; }

    // The game has ended (gameLost, gameWon or restartGame): nothing may change the state but the end
    // sequence itself.
    bool IsGameOver() const;

    // Shows the pause menu (stopping game time) or, when paused, hides it and returns to the state that
    // was paused with the player's control as it was.
    void PauseGameMenu();
    // The restart button's press: isReset.
    void ResetLevel();
    // Gives the player control or takes it away. While paused it only sets what resuming gives back; once
    // the game is over it only takes control away.
    void SetPlayerControl(bool enabled);

    // The screen fade: the overlay's background takes the colour, and its opacity goes from start to target
    // over the seconds (0 seconds: the target at once). Run it (co_await) to wait for it, or start it as a
    // routine of one's own. A fade started while another runs ends the other one where it is.
    Routine Fade(float startFadeAlpha, float targetFadeAlpha, float fadeSeconds, Color backgroundColor);

    // The colours of the sequences.
    static constexpr Color kWhite{1, 1, 1, 1};
    static constexpr Color kBlack{0, 0, 0, 1};
    static constexpr Color kDim{0, 0, 0, 0.4f};

private:
    // Creation: the player entity from the chosen character's template, with its starting weapons and
    // health.
    void InstantiatePlayer();
    // The state's work of the frame.
    void HandleGameState();
    // Builds the level (which makes its entrance current), announces the room change, puts the player on
    // the entrance's spawn cell nearest the room's centre and shows the level title; a level that cannot
    // be built shows the failure message instead. False when the build failed.
    bool PlayDungeonLevel(int dungeonLevelListIndex);
    // The completion check: boss stage, level completed or game won.
    void RoomEnemiesDefeated();
    void DisplayDungeonOverviewMap();
    void ClearDungeonOverviewMap();
    // A live map component, or null.
    IDungeonOverviewMap* FindOverviewMap() const;
    void RestartGame();
    // Leaves the pause menu and the overview map (the loss comes over them).
    void CloseMenusForGameEnd();

    // Save points (flow/RunSession.h): the run as it stands, with the level's start from before its build.
    void SaveRunPoint();
    // A continued run's player: health, weapons and ammunition as saved.
    void ApplyContinuedPlayer();

    // Steps 1 to 4 shared by the won and lost sequences: the player held, the score ranked and stored.
    // Returns the rank text.
    std::string RankScore();
    // The name typed in the menu, possibly empty.
    std::string PlayerName() const;

    Routine DisplayMessageRoutine(std::string text, Color textColor, float displaySeconds);
    Routine DisplayDungeonLevelText();
    Routine BossStage();
    Routine LevelCompleted();
    Routine GameWon();
    Routine GameLost();
    // The last two steps of both: the score with its rank, then the restart prompt until it is pressed.
    Routine EndOfGame(std::string rankText);
    Routine DungeonBuildFailed();
    // Waits while the level title shows.
    Routine WaitForLevelText();
    // Stops the sequences that a level end or a win makes pointless (boss stage and level end) or, with
    // everything, every routine of the manager (the loss); the overlay, the message and the fade flag are
    // left consistent.
    void StopSequences(bool everything);

    void SetOverlayAlpha(float alpha);
    void SetMessage(const std::string& text, Color color);

    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);
    void StaticEventHandler_OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& roomEnemiesDefeatedArgs);
    void StaticEventHandler_OnPointsScored(const PointsScoredArgs& pointsScoredArgs);
    void StaticEventHandler_OnMultiplier(const MultiplierArgs& multiplierArgs);
    void DestroyedEvent_OnDestroyed(DestroyedEvent& destroyedEvent,
                                    const DestroyedEventArgs& destroyedEventArgs);

    // Rooms belong to the dungeon builder's room map; a new level's build frees them, so both are
    // forgotten before it, and the build makes the new entrance current.
    Room* currentRoom_ = nullptr;
    Room* previousRoom_ = nullptr;
    Weak<InstantiatedRoom> bossRoom_;
    const PlayerDetailsSO* playerDetails_ = nullptr;
    Weak<Player> player_;
    // The channel subscribed to, kept so the subscription can end even after the player has gone.
    Weak<DestroyedEvent> playerDestroyedEvent_;
    int64_t gameScore_ = 0;
    int scoreMultiplier_ = 1;

    // The sequences' handles (a stopped or finished handle is harmless to stop again).
    RoutineHandle levelTextRoutine_;
    RoutineHandle bossStageRoutine_;
    RoutineHandle levelCompletedRoutine_;
    RoutineHandle buildFailedRoutine_;
    // Counts fades started; a fade whose number is no longer the latest has been replaced and ends.
    uint64_t fadeCount_ = 0;
    // What resuming from the pause gives the player: control or not.
    bool controlAfterPause_ = true;
    // What closing the manager's own overview state gives back (when no map component is there).
    bool controlAfterMap_ = true;
    // The on-screen confirm button was pressed since the level end began to wait.
    bool confirmPressed_ = false;
    // The scene change of the restart has been asked for.
    bool restartRequested_ = false;
    // The run's save points: the gameplay streams as the current level's build found them, the point a
    // continued run began from (until its level is built), and the run's marks for its score entry.
    std::array<uint64_t, 2 * size_t(RandomStream::Count)> levelStartStreams_{};
    std::optional<RunSavePoint> continueFrom_;
    bool continued_ = false;
    bool daily_ = false;
};

}  // namespace mh
