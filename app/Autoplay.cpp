/*
 * Plays the loaded game scene with the bot on silent, fixed-step devices and decides how the run
 * ended. RunAutoplay advances one frame at a time, then reads the game manager, the dungeon, the
 * spawner and the bot to notice a cleared level, a win, a loss or a standstill. RunAutoplayCommand
 * wraps it for the command line: it prints the level lines as they come, then the result, and
 * turns the outcome into an exit status. The limits are counted in game time; the wall clock is
 * only reported.
 */
#include "app/Autoplay.h"

#include <chrono>
#include <cstdio>

#include "app/AutoplayBot.h"
#include "app/CommandLine.h"
#include "app/FrameLoop.h"
#include "combat/Health.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "enemies/EnemySpawner.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/headless/DrawListRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/NumberFormat.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {

// A run that goes on this long without an end has lost its way, however busy it looks.
constexpr double kLongestGameSeconds = 4 * 3600;

// Everything whose change shows the run moving on.
struct Progress {
    // No list index is -1, so the first frame's snapshot differs from this one and starts the
    // progress clock.
    int level = -1;
    GameState state = GameState::gameStarted;
    int64_t score = 0;
    const Room* room = nullptr;
    int roomsCleared = 0;
    int spawned = 0;
    int alive = 0;
    int64_t enemyHealth = 0;
    int playerHealth = 0;
    int chests = 0;
    // Compares all fields, so a field added to this struct becomes a sign of progress without
    // further code.
    bool operator==(const Progress&) const = default;
};

// Goes through the whole dictionary even after an uncleared room, because the count is wanted as
// well. An empty dictionary gives false: a level not built yet must not pass for a cleared one.
bool AllRoomsCleared(int& cleared) {
    cleared = 0;
    const DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder || builder->dungeonBuilderRoomDictionary.empty()) return false;
    bool all = true;
    for (const Room& room : builder->dungeonBuilderRoomDictionary) {
        if (room.isClearedOfEnemies)
            ++cleared;
        else
            all = false;
    }
    return all;
}

// "rooms/MediumRoom_A.tmj" → "MediumRoom_A".
std::string RoomName(const Room* room) {
    // A room that has not been placed has no template to name, so its id stands in; no room at all
    // gives an empty string.
    const InstantiatedRoom* placed = room ? room->instantiatedRoom.Get() : nullptr;
    if (!placed) return room ? room->id : std::string();
    std::string name = placed->templateName();
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace

// The bot is seeded from the world's run seed, so its random choices follow from the run. Each
// pass runs a frame first and judges afterwards, in the order level change, level cleared, end of
// game, standstill.
AutoplayResult RunAutoplay(World& world, const AutoplayOptions& options) {
    AutoplayBot bot(world.runSeed());
    NullAudio silence;
    DrawListRenderer renderer;
    FrameLoop loop(world, bot, silence, renderer, FrameTiming{options.frameSeconds, options.frameSeconds});
    const auto wallStart = std::chrono::steady_clock::now();

    AutoplayResult result;
    int levelIndex = -1;
    double levelStartedAt = 0;
    bool levelCleared = false;
    Progress last;
    double progressAt = 0;
    bool ended = false;
    while (!ended) {
        // A false return does not end the run on the spot: this frame is still judged, so a win in
        // it is reported as won and not as stuck.
        const bool goOn = loop.Frame();
        const double now = world.time().time;
        GameManager* gameManager = GameManager::Instance();
        if (!gameManager) {
            // The game scene has gone (nothing in the game leaves it before the end): the run is lost track
            // of.
            result.outcome = AutoplayOutcome::Stuck;
            break;
        }
        result.levelCount = int(gameManager->dungeonLevelList.size());
        const int index = gameManager->currentDungeonLevelListIndex;
        result.level = index + 1;
        result.score = gameManager->GetGameScore();
        if (index != levelIndex) {
            // With levels = 1 the run stops once index 1 becomes current. The test on levelIndex
            // keeps the first level seen from counting as a change.
            if (levelIndex >= 0 && options.levels > 0 && index >= options.levels) {
                result.outcome = AutoplayOutcome::Cleared;
                break;
            }
            levelIndex = index;
            levelStartedAt = now;
            levelCleared = false;
        }
        Progress progress;
        const bool allCleared = AllRoomsCleared(progress.roomsCleared);
        // Tested before the win below, so that the last level gets its line even if both come in
        // one frame. levelCleared holds it to one line per level, since the rooms stay cleared on
        // later frames.
        if (!levelCleared && allCleared && gameManager->gameState != GameState::gameStarted) {
            levelCleared = true;
            ++result.levelsCleared;
            const DungeonLevelSO* level = gameManager->GetCurrentDungeonLevel();
            std::string line = "level " + std::to_string(index + 1) + " \"" +
                               (level ? level->levelName : "") + "\": cleared in " +
                               Seconds(now - levelStartedAt) + " s game time, score " +
                               FormatScore(result.score);
            // Reported before the line is moved into the result, which leaves the local string
            // without its text.
            if (options.onLine) options.onLine(line);
            result.levelLines.push_back(std::move(line));
        }
        if (gameManager->gameState == GameState::gameWon) {
            result.outcome = AutoplayOutcome::Won;
            ended = true;
        } else if (gameManager->gameState == GameState::gameLost || gameManager->IsGameOver()) {
            result.outcome = AutoplayOutcome::Lost;
            ended = true;
        }
        progress.level = index;
        progress.state = gameManager->gameState;
        progress.score = result.score;
        progress.room = gameManager->GetCurrentRoom();
        if (const EnemySpawner* spawner = EnemySpawner::Instance()) {
            progress.spawned = spawner->enemiesSpawnedSoFar;
            progress.alive = spawner->currentEnemyCount;
        }
        progress.enemyHealth = bot.enemyHealth();
        if (const Player* player = gameManager->GetPlayer(); player && player->health)
            progress.playerHealth = player->health->currentHealth;
        progress.chests = bot.chestsOpened();
        // Only a changed snapshot moves the clock: with the default limit and a last change at 300
        // s, the first frame past 420 s ends the run as stuck.
        if (!(progress == last)) {
            last = progress;
            progressAt = now;
        } else if (!ended && (now - progressAt > options.stuckSeconds)) {
            result.outcome = AutoplayOutcome::Stuck;
            ended = true;
        }
        if (!ended && now > kLongestGameSeconds) {
            result.outcome = AutoplayOutcome::Stuck;
            ended = true;
        }
        if (ended || !goOn) {
            result.room = RoomName(gameManager->GetCurrentRoom());
            if (!goOn && !ended) result.outcome = AutoplayOutcome::Stuck;
            break;
        }
    }
    // The breaks for a cleared run and for a missing game manager skip the naming inside the loop;
    // where a manager still exists, the room is filled in here.
    if (result.room.empty())
        if (const GameManager* gameManager = GameManager::Instance())
            result.room = RoomName(gameManager->GetCurrentRoom());
    result.gameSeconds = world.time().time;
    result.frames = world.time().frameCount;
    result.chests = bot.chestsOpened();
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return result;
}

std::string AutoplayResultLine(const AutoplayResult& r) {
    std::string line = "result: ";
    switch (r.outcome) {
        case AutoplayOutcome::Won:
            line += "won";
            break;
        case AutoplayOutcome::Lost:
            line += "lost on level " + std::to_string(r.level);
            break;
        case AutoplayOutcome::Cleared:
            line += "cleared " + std::to_string(r.levelsCleared) + " of " + std::to_string(r.levelCount) +
                    (r.levelCount == 1 ? " level" : " levels");
            break;
        case AutoplayOutcome::Stuck:
            line += "stuck on level " + std::to_string(r.level) + " room \"" + r.room + "\"";
            break;
    }
    char wall[32];
    std::snprintf(wall, sizeof wall, "%.1f", r.wallSeconds);
    line += " score " + FormatScore(r.score) + " game time " + Seconds(r.gameSeconds) + " s frames " +
            std::to_string(r.frames) + " wall " + wall + " s chests " + std::to_string(r.chests);
    return line;
}

// A lost game is a valid result and gives 0. The 3 stays distinct from the 2 that
// RunAutoplayCommand returns when there is no game to play.
int AutoplayExitStatus(AutoplayOutcome outcome) {
    return outcome == AutoplayOutcome::Stuck ? 3 : 0;
}

int RunAutoplayCommand(World& world, const Options& options) {
    if (!GameManager::Instance()) {
        std::fprintf(stderr, "murkhold: the bot plays the game scene; this scene has no game in it\n");
        return 2;
    }
    AutoplayOptions autoplay;
    autoplay.levels = options.levels;
    autoplay.onLine = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushed line by line so that a reader at the end of a pipe sees a level when it is
        // cleared and not when the run ends.
        std::fflush(stdout);
    };
    const AutoplayResult result = RunAutoplay(world, autoplay);
    std::printf("%s\n", AutoplayResultLine(result).c_str());
    return AutoplayExitStatus(result.outcome);
}

}  // namespace mh
