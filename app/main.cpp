// murkhold: picks the command, sets up the engine and runs it. See app/CommandLine.h for the commands.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "dungeon/DungeonTools.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "rooms/PathTool.h"

namespace mh {
namespace {

// The scene the game opens on when none is named.
constexpr const char* kStartScene = "MainGameScene";

int RunHeadless(const Options& o) {
    World world;
    HeadlessBackend backend(world);
    if (!o.scriptFile.empty()) {
        std::ifstream in(o.scriptFile);
        if (!in) {
            std::fprintf(stderr, "murkhold: cannot open input script %s\n", o.scriptFile.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto script = InputScript::FromJson(text.str(), error);
        if (!script) {
            std::fprintf(stderr, "murkhold: %s: %s\n", o.scriptFile.c_str(), error.c_str());
            return 2;
        }
        backend.SetScript(std::move(*script));
    }
    std::string scene = o.scene.empty() ? kStartScene : o.scene;
    world.LoadScene(scene);
    if (!world.GetScene(scene)) return 1;
    if (o.autoplay)
        std::printf(
            "murkhold: the bot that plays by itself comes with the game flow; running %s on its own\n",
            scene.c_str());
    uint64_t frames = o.frames ? o.frames : 600;
    backend.RunFrames(frames);
    std::printf("murkhold: ran %s for %llu frames (%.1f s of game time) with seed %llu\n", scene.c_str(),
                (unsigned long long)world.time().frameCount, world.time().time, (unsigned long long)o.seed);
    return 0;
}

int RunPlay(const Options& o) {
    World world;
    std::string scene = o.scene.empty() ? kStartScene : o.scene;
    world.LoadScene(scene);
    if (!world.GetScene(scene)) {
        std::fprintf(stderr, "murkhold: the scene %s could not be loaded\n", scene.c_str());
        return 1;
    }
    WindowOptions window;
    window.screenshotPath = o.screenshotFile;
    window.frames = o.frames;
    int result = RunWindowed(world, window);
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
    if (!options->dataDir.empty()) SetDataFolder(options->dataDir);
    RegisterGameTypes();
    ConfigureAssetRoots(options->assetsDir);
    Random::InitState(options->seed);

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
            return RunValidateCommand();
        case Command::Scores:
            std::fprintf(stderr, "murkhold: this command is not in this build yet\n");
            return 2;
    }
    return 0;
}
