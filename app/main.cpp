// murkhold: picks the command, sets up the engine, chooses the run's seed and the devices, and runs it.
// See app/CommandLine.h for the commands.

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "ads/AdsManager.h"
#include "ads/AdsSettingsSO.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/HeadlessBackend.h"
#include "app/Replay.h"
#include "app/ScoresCommand.h"
#include "app/StateHash.h"
#include "app/Validate.h"
#include "app/WindowedGame.h"
#include "core/GameResources.h"
#include "dungeon/DungeonTools.h"
#include "enemies/DebugTools.h"
#include "enemies/PathTool.h"
#include "flow/RunCode.h"
#include "flow/RunSave.h"
#include "flow/RunSession.h"
#include "platform/ads-standin/StandinAdsSdk.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/LogCounter.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/sdl/SdlWindow.h"
#include "player/CurrentPlayerSO.h"

namespace mh {
namespace {

// The scene the game opens on when none is named: the main menu in the window; the game itself when
// headless, where nobody is there to press play.
constexpr const char* kStartScene = "MainMenuScene";
constexpr const char* kHeadlessStartScene = "MainGameScene";

// The run: a recording's, a run code's, the day's, the saved one, the seed asked for, or a fresh one;
// its seed and code said in one line each, so any run can be played again with --seed or --run. A code or
// a recording that cannot be played says why in one line, and there is no run.
struct RunChoice {
    uint64_t seed = 0;
    std::optional<Replay> replay;
};

// Saves: the window's runs keep their save points (a replay's never), headless ones only with --continue,
// so a test or tool run never overwrites the player's saved run.
std::optional<RunChoice> ChooseRun(const Options& o, bool window) {
    RunChoice run;
    std::string error;
    RunSession::daily = false;
    RunSession::continueFrom.reset();
    if (!o.replayFile.empty()) {
        run.replay = Replay::Load(o.replayFile, error);
        if (!run.replay) {
            std::fprintf(stderr, "murkhold: %s\n", error.c_str());
            return std::nullopt;
        }
        run.seed = run.replay->start.seed;
    } else if (!o.runCode.empty()) {
        std::optional<RunCode> code = RunCode::ParsePlayable(o.runCode, error);
        if (!code) {
            std::fprintf(stderr, "murkhold: %s\n", error.c_str());
            return std::nullopt;
        }
        run.seed = code->seed;
    } else if (o.daily) {
        const std::string date = o.dailyDate.empty() ? TodayUtc() : o.dailyDate;
        run.seed = DailySeed(date);
        RunSession::daily = true;
        Log::Info("daily run of " + date);
    } else if (o.continueRun) {
        RunSession::continueFrom = LoadRunSave();
        if (RunSession::continueFrom) {
            run.seed = RunSession::continueFrom->seed;
            RunSession::daily = RunSession::continueFrom->daily;
            Log::Info("continuing the saved run on level " +
                      std::to_string(RunSession::continueFrom->level + 1));
        } else {
            run.seed = FreshShareableSeed();
            Log::Info("no saved run to continue: a new run begins");
        }
    } else {
        run.seed = o.seedGiven ? o.seed : FreshShareableSeed();
    }
    Log::Info("seed " + std::to_string(run.seed));
    Log::Info("run " + RunCodeText(run.seed));
    // The run keeps its latest save point until it ends, so one the system closes can go on.
    RunSession::onSavePoint = nullptr;
    RunSession::onRunOver = nullptr;
    if ((window || o.continueRun) && !run.replay) {
        RunSession::onSavePoint = [](const RunSavePoint& point) { WriteRunSave(point); };
        RunSession::onRunOver = [] { ClearRunSave(); };
    }
    return run;
}

// A start with a saved run behind it says how to go on with it.
void OfferSavedRun() {
    if (std::optional<RunSavePoint> save = LoadRunSave())
        Log::Info("a run was left on level " + std::to_string(save->level + 1) + " (" +
                  RunCodeText(save->seed) + "): murkhold --continue goes on with it");
}

// Before the scene loads: the character and name the recording began with.
void ApplyReplayStart(const ReplayStart& start) {
    GameResources* resources = GameResources::Instance();
    if (!resources || !resources->currentPlayer) return;
    CurrentPlayerSO* current = resources->currentPlayer.get();
    if (!start.character.empty())
        if (const auto* details = Assets::Load<PlayerDetailsSO>(start.character))
            current->playerDetails = details;
    current->playerName = start.playerName;
}

ReplayStart StartOf(uint64_t seed, const std::string& scene) {
    ReplayStart start;
    start.seed = seed;
    start.scene = scene;
    GameResources* resources = GameResources::Instance();
    if (resources && resources->currentPlayer) {
        start.character = Assets::PathOf(resources->currentPlayer->playerDetails);
        start.playerName = resources->currentPlayer->playerName;
    }
    return start;
}

bool LoadScript(const std::string& file, std::optional<InputScript>& out) {
    // Regular files of at most kMaxJsonFileBytes only: a FIFO or /dev/zero would never end.
    std::string text, error;
    if (ReadFileBytes(file, kMaxJsonFileBytes, text, error) != FileReadStatus::Read) {
        std::fprintf(stderr, "murkhold: cannot read input script %s%s\n", file.c_str(),
                     error.empty() ? "" : (" (" + error + ")").c_str());
        return false;
    }
    out = InputScript::FromJson(text, error);
    if (!out) {
        std::fprintf(stderr, "murkhold: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

int RunHeadless(const Options& o) {
    std::optional<InputScript> script;
    if (!o.scriptFile.empty() && !LoadScript(o.scriptFile, script)) return 2;
    World world;
    std::optional<RunChoice> run = ChooseRun(o, false);
    if (!run) return 2;
    world.SeedRun(run->seed);
    HeadlessBackend backend(world);
    if (script) backend.SetScript(std::move(*script));
    std::string scene = o.scene.empty() ? kHeadlessStartScene : o.scene;
    std::optional<ReplayPlayer> player;
    if (run->replay) {
        scene = run->replay->start.scene;
        ApplyReplayStart(run->replay->start);
        player.emplace(std::move(*run->replay));
        backend.loop().SetHooks(&*player);
    }
    ReplayRecorder recorder;
    if (!o.recordFile.empty()) {
        std::string error;
        if (!recorder.Open(o.recordFile, StartOf(run->seed, scene), error)) {
            std::fprintf(stderr, "murkhold: %s\n", error.c_str());
            return 2;
        }
        backend.loop().SetHooks(&recorder);
    }
    world.LoadScene(scene);
    if (!world.GetScene(scene)) return 1;
    auto summary = [&] {
        std::printf("murkhold: ran %s for %llu frames (%.1f s of game time) with seed %llu; state %016llx\n",
                    scene.c_str(), (unsigned long long)world.time().frameCount, world.time().time,
                    (unsigned long long)world.runSeed(), (unsigned long long)GameplayStateHash(world));
    };
    if (o.autoplay) {
        // The bot runs a loop of its own; the recording follows whatever loop runs.
        FrameLoop::SetProgramHooks(recorder.open() ? &recorder : nullptr);
        int status = RunAutoplayCommand(world, o);
        FrameLoop::SetProgramHooks(nullptr);
        if (recorder.open()) {
            recorder.Finish(world);
            summary();
        }
        return status;
    }
    uint64_t frames = player ? player->lastFrame() : o.frames ? o.frames : 600;
    backend.RunFrames(frames);
    recorder.Finish(world);
    summary();
    if (player) {
        std::printf("%s\n", player->ResultLine(world).c_str());
        return player->matched() ? 0 : 1;
    }
    // The run went on, but its content said something is wrong (a level that cannot be built, a damaged
    // asset): a script must see it.
    if (size_t errors = ErrorLinesWritten()) {
        std::fprintf(stderr, "murkhold: %zu error line%s during the run\n", errors, errors == 1 ? "" : "s");
        return 1;
    }
    return 0;
}

// Advertisements through the stand-in SDK, unless they are turned off (--ads off, or "adsEnabled": 0 in the
// settings) or the advertising settings give no application identifier.
void StartAds(World& world, const Options& o, std::optional<StandinAdsSdk>& sdk) {
    if (o.ads == AdsMode::Off || !AdsManager::EnabledInSettings()) return;
    const AdsSettingsSO* settings = Assets::Load<AdsSettingsSO>(AdsSettingsSO::kPath);
    if (!settings || settings->applicationId.empty()) return;
    StandinAdsSdk::Options options;
    options.applicationId = settings->applicationId;
    sdk.emplace(options);
    sdk->Attach(world);
    AdsManager::Attach(world, &*sdk, *settings, o.ads == AdsMode::Preview);
}

int RunPlay(const Options& o) {
    WindowedGameOptions window;
    if (!o.scriptFile.empty() && !LoadScript(o.scriptFile, window.script)) return 2;
    // Made before the world, so it outlives the advertisement manager the world holds.
    std::optional<StandinAdsSdk> adsSdk;
    World world;
    std::optional<RunChoice> run = ChooseRun(o, true);
    if (!run) return 2;
    world.SeedRun(run->seed);
    // A chosen run goes straight into the game; the menu's play button starts the run of the program.
    const bool chosenRun = run->replay || !o.runCode.empty() || o.daily || o.continueRun;
    std::string scene = o.scene.empty() ? (chosenRun ? kHeadlessStartScene : kStartScene) : o.scene;
    if (run->replay) {
        scene = run->replay->start.scene;
        ApplyReplayStart(run->replay->start);
        window.replay = std::move(run->replay);
    }
    if (!o.recordFile.empty()) window.record = {o.recordFile, StartOf(run->seed, scene)};
    if (!chosenRun && !o.seedGiven) OfferSavedRun();
    world.LoadScene(scene);
    if (!world.GetScene(scene)) {
        std::fprintf(stderr, "murkhold: the scene %s could not be loaded\n", scene.c_str());
        return 1;
    }
    // Advertisements pause the game on their own schedule, which a recording could not play again.
    if (o.recordFile.empty() && o.replayFile.empty()) StartAds(world, o, adsSdk);
    window.screenshotPath = o.screenshotFile;
    window.frames = o.frames;
    window.stats = o.stats;
    window.audioDevice = o.audioDevice;
    window.frameCap = o.frameCap;
    if (o.windowWidth > 0) {
        window.window.width = o.windowWidth;
        window.window.height = o.windowHeight;
    }
    std::string replayLine;
    window.replayResult = &replayLine;
    int result = RunWindowedGame(world, window);
    if (!replayLine.empty()) {
        std::printf("%s\n", replayLine.c_str());
        if (result == kWindowOk && replayLine != "replay: matched") result = 1;
    }
    if (result == kWindowNoDisplay) {
        std::fprintf(stderr,
                     "murkhold: without a display, run the game headless:\n"
                     "  murkhold --headless --seed 1 --frames 600\n"
                     "or, under xvfb-run, write a picture of a frame:\n"
                     "  xvfb-run -a murkhold --showcase --screenshot out.png --frames 60\n");
    }
    return result;
}

}  // namespace
}  // namespace mh

int main(int argc, char** argv) {
    using namespace mh;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "murkhold: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    SetSystemDataFolder(SdlSystemDataFolder());
    if (!options->dataDir.empty()) SetDataFolder(options->dataDir);
    RegisterGameTypes();
    ConfigureAssetRoots(options->assetsDir);
    DebugTools::enabled = options->debugTools;

    switch (options->command) {
        case Command::Help:
            std::printf("%s", UsageText());
            return 0;
        case Command::Play:
            return RunPlay(*options);
        case Command::Headless:
            return RunHeadless(*options);
        case Command::Dungeon:
            return RunDungeonCommand(options->level, options->seed, options->pngFile);
        case Command::Path:
            return RunPathCommand(options->templatePath, {options->fromX, options->fromY},
                                  {options->toX, options->toY});
        case Command::Validate:
            return RunValidate();
        case Command::Scores:
            return RunScoresCommand(*options);
    }
    return 0;
}
