// murkhold: picks the command, sets up the engine, chooses the run's seed and the devices, and runs it.
// See app/CommandLine.h for the commands.

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "ads/AdsManager.h"
#include "ads/AdsSettingsSO.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/HeadlessBackend.h"
#include "app/ScoresCommand.h"
#include "app/StateHash.h"
#include "app/Validate.h"
#include "app/WindowedGame.h"
#include "dungeon/DungeonTools.h"
#include "enemies/DebugTools.h"
#include "enemies/PathTool.h"
#include "platform/ads-standin/StandinAdsSdk.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/sdl/SdlWindow.h"

namespace mh {
namespace {

// The scene the game opens on when none is named: the main menu in the window; the game itself when
// headless, where nobody is there to press play.
constexpr const char* kStartScene = "MainMenuScene";
constexpr const char* kHeadlessStartScene = "MainGameScene";

// The run's seed: the one asked for, or a fresh one, said in one line either way so any run can be
// played again with --seed.
uint64_t ChooseSeed(const Options& o) {
    uint64_t seed = o.seedGiven ? o.seed : FreshRunSeed();
    Log::Info("seed " + std::to_string(seed));
    return seed;
}

bool LoadScript(const std::string& file, std::optional<InputScript>& out) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "murkhold: cannot open input script %s\n", file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    out = InputScript::FromJson(text.str(), error);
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
    world.SeedRun(ChooseSeed(o));
    HeadlessBackend backend(world);
    if (script) backend.SetScript(std::move(*script));
    std::string scene = o.scene.empty() ? kHeadlessStartScene : o.scene;
    world.LoadScene(scene);
    if (!world.GetScene(scene)) return 1;
    if (o.autoplay)
        std::printf(
            "murkhold: the bot that plays by itself comes with the game flow; running %s on its own\n",
            scene.c_str());
    uint64_t frames = o.frames ? o.frames : 600;
    backend.RunFrames(frames);
    std::printf("murkhold: ran %s for %llu frames (%.1f s of game time) with seed %llu; state %016llx\n",
                scene.c_str(), (unsigned long long)world.time().frameCount, world.time().time,
                (unsigned long long)world.runSeed(), (unsigned long long)GameplayStateHash(world));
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
    world.SeedRun(ChooseSeed(o));
    std::string scene = o.scene.empty() ? kStartScene : o.scene;
    world.LoadScene(scene);
    if (!world.GetScene(scene)) {
        std::fprintf(stderr, "murkhold: the scene %s could not be loaded\n", scene.c_str());
        return 1;
    }
    StartAds(world, o, adsSdk);
    window.screenshotPath = o.screenshotFile;
    window.frames = o.frames;
    window.stats = o.stats;
    window.audioDevice = o.audioDevice;
    if (o.windowWidth > 0) {
        window.window.width = o.windowWidth;
        window.window.height = o.windowHeight;
    }
    int result = RunWindowedGame(world, window);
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
