// murkhold in a browser: the WebAssembly build's main. The same frame loop and devices as the window on a
// desktop (SDL input, OpenAL sound, the GLES renderer, here over WebGL 2 and WebAudio), but the browser
// owns the loop: each frame is one call from requestAnimationFrame, and control goes back to the browser
// after it. So the world and the devices live on the heap for as long as the page.
//
// The start, in order: the player's data folder is loaded from IndexedDB (web/murkhold-library.js), and
// every save is written back to it; then the first frame shows the game's own loading screen, and the page
// fetches the music, which has a package of its own so that the first frame comes after a few megabytes
// rather than all of them; once the music is in the file system the scene loads (it loads every track it
// names, so it cannot come sooner). The page passes its query (?seed=5&scene=Showcase&stats) as the
// command line (app/CommandLine.h); the game's files are preloaded at /assets and /build-assets.

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/StatsOverlay.h"
#include "app/WebGame.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

extern "C" {
void murkhold_web_mount_data(const char* folder, void (*start)());
void murkhold_web_sync_data();
void murkhold_web_resume_audio_on_input();
void murkhold_web_first_frame();
void murkhold_web_ended();
void murkhold_web_failed(const char* message);
}

namespace mh {

namespace {

constexpr const char* kStartScene = "MainGameScene";

struct WebStart {
    Options options;
    std::string scene;
    // How much of the music has arrived, 0 … 1; below 0 when it could not be fetched.
    double music = 0;
    bool musicDone = false;
    bool sceneLoaded = false;
    Entity* loadingScreen = nullptr;
    Text* loadingText = nullptr;
};
WebStart g_start;
WebGame* g_game = nullptr;

// A title and a line saying how far the music has come, in the middle of the screen.
void ShowLoadingScreen(World& world) {
    DetachedTree tree(&world);
    Entity* root = tree.Add("LoadingScreen", nullptr);
    root->AddComponent<Canvas>()->sortingOrder = 900;
    root->AddComponent<RectTransform>();
    auto line = [&](const char* name, float y, int size) {
        Entity* e = tree.Add(name, root);
        auto* rect = e->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0.5f};
        rect->anchorMax = {1, 0.5f};
        rect->anchoredPosition = {0, y};
        rect->sizeDelta = {0, 40};
        auto* text = e->AddComponent<Text>();
        text->horizontalAlignment = HorizontalAlignment::Center;
        text->verticalAlignment = VerticalAlignment::Middle;
        text->size = size;
        text->outline = true;
        return text;
    };
    line("Title", 24, 3)->text = "MURKHOLD";
    g_start.loadingText = line("Status", -24, 1);
    g_start.loadingText->text = "Loading the music";
    g_start.loadingScreen = world.Attach(std::move(tree), nullptr, world.persistentScene());
}

// Between frames: the loading line follows the music, and the scene loads once the music is there.
void AdvanceStart(World& world) {
    if (g_start.sceneLoaded) return;
    if (!g_start.musicDone) {
        if (g_start.loadingText && g_start.music > 0)
            g_start.loadingText->text =
                "Loading the music " + std::to_string(int(std::floor(g_start.music * 100))) + "%";
        return;
    }
    g_start.sceneLoaded = true;
    auto fail = [](const std::string& why) {
        Log::Error(why);
        if (g_start.loadingText) g_start.loadingText->text = why;
        murkhold_web_failed(why.c_str());
    };
    if (g_start.music < 0) {
        fail("The music did not arrive. Reload the page to try again.");
        return;
    }
    world.LoadScene(g_start.scene);
    if (!world.GetScene(g_start.scene)) {
        fail("The scene " + g_start.scene + " could not be loaded.");
        return;
    }
    Destroy(g_start.loadingScreen);
    g_start.loadingScreen = nullptr;
    g_start.loadingText = nullptr;
}

void Frame(void* argument) {
    auto* game = static_cast<WebGame*>(argument);
    AdvanceStart(game->world);
    if (!game->loop->Frame()) {
        // The game asked to quit: a page cannot close itself, so it says the game is over.
        emscripten_cancel_main_loop();
        Log::Info("The game has ended");
        g_game = nullptr;
        delete game;
        murkhold_web_ended();
        return;
    }
    if (++game->frames == 1) murkhold_web_first_frame();
}

// Runs once the data folder is loaded.
void Start() {
    auto game = std::make_unique<WebGame>();
    World& world = game->world;
    const Options& options = g_start.options;
    uint64_t seed = options.seedGiven ? options.seed : FreshRunSeed();
    Log::Info("seed " + std::to_string(seed));
    world.SeedRun(seed);
    g_start.scene = options.scene.empty() ? kStartScene : options.scene;

    WindowOptions windowOptions;
    // The browser paces the frames (requestAnimationFrame); there is no swap interval to set.
    windowOptions.vsync = false;
    std::string error;
    auto failed = [](const std::string& what) {
        std::fprintf(stderr, "murkhold: %s\n", what.c_str());
        murkhold_web_failed(what.c_str());
    };
    if (int opened = game->window.Open(windowOptions, error); opened != kWindowOk) {
        failed("The game's canvas could not be opened: " + error);
        return;
    }
    game->renderer = std::make_unique<GlesRenderer>(game->window);
    if (!game->renderer->Init(error)) {
        failed("The game cannot draw in this browser (it needs WebGL 2): " + error);
        return;
    }
    game->audio = std::make_unique<OpenAlAudio>();
    murkhold_web_resume_audio_on_input();
    game->input = std::make_unique<SdlInput>(game->window);
    game->loop = std::make_unique<FrameLoop>(world, *game->input, *game->audio, *game->renderer);
    StatsOverlay::Attach(world, *game->loop, options.stats);
    AttachPageProbe(world);
    ShowLoadingScreen(world);
    g_game = game.release();
    emscripten_set_main_loop_arg(Frame, g_game, 0, false);
}

}  // namespace

WebGame* RunningWebGame() {
    return g_game;
}

}  // namespace mh

// From the page: how much of the music package has arrived (0 … 1), 1 once its files are in the file
// system, below 0 when it could not be fetched (the scene cannot load without it).
extern "C" EMSCRIPTEN_KEEPALIVE void MurkholdWebMusicProgress(double fraction) {
    mh::g_start.music = fraction;
    if (fraction >= 1 || fraction < 0) mh::g_start.musicDone = true;
}

int main(int argc, char** argv) {
    using namespace mh;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "murkhold: %s\n", error.c_str());
        options = Options{};
    }
    if (options->command != Command::Play && options->command != Command::Help)
        std::fprintf(stderr, "murkhold: a browser runs only the game; the command is ignored\n");
    g_start.options = *options;
    RegisterGameTypes();
    ConfigureAssetRoots({});
    SetSystemDataFolder(SdlSystemDataFolder());
    if (!options->dataDir.empty()) SetDataFolder(options->dataDir);
    SetAfterSaveHook([](const std::filesystem::path&) { murkhold_web_sync_data(); });
    murkhold_web_mount_data(DataFolder().c_str(), Start);
    return 0;
}
