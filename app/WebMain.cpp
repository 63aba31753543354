// murkhold in a browser: the WebAssembly build's main. The same frame loop and devices as the window on a
// desktop (SDL input, OpenAL sound, the GLES renderer, here over WebGL 2 and WebAudio), but the browser
// owns the loop: each frame is one call from requestAnimationFrame, and control goes back to the browser
// after it. So the world and the devices live on the heap for as long as the page.
//
// The start, in order: the player's data folder is loaded from IndexedDB (web/murkhold-library.js), and
// every save is written back to it; then the first frame shows the game's own loading screen, and the page
// fetches the music in two packages of its own, so that the first frame comes after a few megabytes rather
// than all of them: the main menu's track, then every other. A scene loads only once the tracks it names
// are in the file system (it loads them with it): the main menu after its own track, any other scene after
// all of them. While the rest of the music comes the menu shows how far it is and holds its play button,
// which would load the game scene. With the first scene come the advertisements, as in the desktop
// window (the stand-in SDK, its jobs in the frames' work). The page passes its query
// (?seed=5&scene=Showcase&ads=off) as the command line (app/CommandLine.h); the game's files are
// preloaded at /assets and /build-assets.

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsSettingsSO.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/StatsOverlay.h"
#include "app/WebGame.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/MainMenuUI.h"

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

// The main menu, as in the desktop window: a player starts the game from there by touch.
constexpr const char* kStartScene = "MainMenuScene";

// The music packages, in the order the page fetches them.
enum MusicPackage { kMenuMusic = 0, kOtherMusic = 1, kMusicPackages = 2 };

struct WebStart {
    Options options;
    std::string scene;
    // How much of each music package has arrived, 0 … 1; below 0 when it could not be fetched.
    double music[kMusicPackages] = {0, 0};
    bool musicDone[kMusicPackages] = {false, false};
    bool sceneLoaded = false;
    bool failed = false;
    Entity* loadingScreen = nullptr;
    Text* loadingText = nullptr;
    // Over the main menu while the rest of the music comes.
    Entity* musicLine = nullptr;
    Text* musicLineText = nullptr;
};
WebStart g_start;
WebGame* g_game = nullptr;

// A line of text across the screen, anchored at the height anchorY (0 bottom, 1 top) and y above it.
Text* AddLine(DetachedTree& tree, Entity* root, const char* name, float anchorY, float y, int size) {
    Entity* e = tree.Add(name, root);
    auto* rect = e->AddComponent<RectTransform>();
    rect->anchorMin = {0, anchorY};
    rect->anchorMax = {1, anchorY};
    rect->anchoredPosition = {0, y};
    rect->sizeDelta = {0, 40};
    auto* text = e->AddComponent<Text>();
    text->horizontalAlignment = HorizontalAlignment::Center;
    text->verticalAlignment = VerticalAlignment::Middle;
    text->size = size;
    text->outline = true;
    return text;
}

Entity* AddOverlay(DetachedTree& tree, const char* name) {
    Entity* root = tree.Add(name, nullptr);
    root->AddComponent<Canvas>()->sortingOrder = 900;
    root->AddComponent<RectTransform>();
    return root;
}

std::string Percent(const char* what, double fraction) {
    if (fraction <= 0) return what;
    return std::string(what) + " " + std::to_string(int(std::floor(fraction * 100))) + "%";
}

// A title and a line saying how far the music has come, in the middle of the screen.
void ShowLoadingScreen(World& world) {
    DetachedTree tree(&world);
    Entity* root = AddOverlay(tree, "LoadingScreen");
    AddLine(tree, root, "Title", 0.5f, 24, 3)->text = "MURKHOLD";
    g_start.loadingText = AddLine(tree, root, "Status", 0.5f, -24, 1);
    g_start.loadingText->text = "Loading the music";
    g_start.loadingScreen = world.Attach(std::move(tree), nullptr, world.persistentScene());
}

// The main menu's play button is held while the rest of the music comes: it would load the game scene.
void HoldPlay(World& world, bool held) {
    for (MainMenuUI* menu : world.FindObjectsOfType<MainMenuUI>(true)) {
        Button* play = menu->playButton ? menu->playButton->GetComponent<Button>() : nullptr;
        if (play) play->interactable = !held;
    }
}

// Advertisements through the stand-in SDK, as in the desktop window, unless they are turned off (?ads=off,
// or "adsEnabled": 0 in the settings). The browser gives it no threads: its jobs run in the frames' work.
void StartAds(WebGame& game, const Options& o) {
    if (o.ads == AdsMode::Off || !AdsManager::EnabledInSettings()) return;
    const AdsSettingsSO* settings = Assets::Load<AdsSettingsSO>(AdsSettingsSO::kPath);
    if (!settings || settings->applicationId.empty()) return;
    StandinAdsSdk::Options options;
    options.applicationId = settings->applicationId;
    game.adsSdk.emplace(options);
    game.adsSdk->Attach(game.world);
    AdsManager::Attach(game.world, &*game.adsSdk, *settings, o.ads == AdsMode::Preview);
}

void Fail(const std::string& why) {
    g_start.failed = true;
    Log::Error(why);
    if (g_start.loadingText) g_start.loadingText->text = why;
    if (g_start.musicLineText) g_start.musicLineText->text = why;
    murkhold_web_failed(why.c_str());
}

// Between frames: the loading line follows the music, the scene loads once the tracks it names are there,
// and the main menu holds its play button until the rest has come.
void AdvanceStart(WebGame& game) {
    World& world = game.world;
    if (g_start.failed) return;
    if (g_start.music[kMenuMusic] < 0 || g_start.music[kOtherMusic] < 0) {
        HoldPlay(world, true);
        Fail("The music did not arrive. Reload the page to try again.");
        return;
    }
    const bool menuFirst = g_start.scene == kStartScene;
    if (!g_start.sceneLoaded) {
        const bool ready = g_start.musicDone[kMenuMusic] && (menuFirst || g_start.musicDone[kOtherMusic]);
        if (!ready) {
            double fraction = menuFirst ? g_start.music[kMenuMusic]
                                        : (g_start.music[kMenuMusic] + g_start.music[kOtherMusic]) / 2;
            if (g_start.loadingText) g_start.loadingText->text = Percent("Loading the music", fraction);
            return;
        }
        g_start.sceneLoaded = true;
        world.LoadScene(g_start.scene);
        if (!world.GetScene(g_start.scene)) {
            Fail("The scene " + g_start.scene + " could not be loaded.");
            return;
        }
        Destroy(g_start.loadingScreen);
        g_start.loadingScreen = nullptr;
        g_start.loadingText = nullptr;
        StartAds(game, g_start.options);
        if (!g_start.musicDone[kOtherMusic]) {
            DetachedTree tree(&world);
            Entity* root = AddOverlay(tree, "MusicLine");
            g_start.musicLineText = AddLine(tree, root, "Status", 1, -72, 1);
            g_start.musicLineText->text = "Loading the music";
            g_start.musicLine = world.Attach(std::move(tree), nullptr, world.persistentScene());
        }
    }
    if (!g_start.musicLine) return;
    if (!g_start.musicDone[kOtherMusic]) {
        // The menu's own start (a frame after it loads) must not find the button free either.
        HoldPlay(world, true);
        g_start.musicLineText->text = Percent("Loading the music", g_start.music[kOtherMusic]);
        return;
    }
    HoldPlay(world, false);
    Destroy(g_start.musicLine);
    g_start.musicLine = nullptr;
    g_start.musicLineText = nullptr;
}

void Frame(void* argument) {
    auto* game = static_cast<WebGame*>(argument);
    AdvanceStart(*game);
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

double WebMusicProgress(int package) {
    return package >= 0 && package < kMusicPackages ? g_start.music[package] : 0;
}

}  // namespace mh

// From the page: how much of a music package (0 the main menu's, 1 the rest) has arrived (0 … 1), 1 once
// its files are in the file system, below 0 when it could not be fetched.
extern "C" EMSCRIPTEN_KEEPALIVE void MurkholdWebMusicProgress(int package, double fraction) {
    if (package < 0 || package >= mh::kMusicPackages) return;
    mh::g_start.music[package] = fraction;
    if (fraction >= 1 || fraction < 0) mh::g_start.musicDone[package] = true;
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
