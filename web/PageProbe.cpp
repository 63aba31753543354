// The page's look at the running game, for the browser test (web/test/browser-test.mjs) and for anyone
// poking at a build from the browser's console:
//
//   JSON.parse(UTF8ToString(Module._MurkholdProbe()))
//
// The frames run and their cost, how much of the two music packages has come, the sound device and its
// voices playing, the on-screen controls that show and the text fields, with their boxes in CSS pixels of
// the page (left, top, width, height), the player's position, whether it takes the controls and the frames
// it has spent rolling, the current room's doors (position, the way out, open), whether the game is paused
// for a hidden tab, and the stored settings; for the menus, which of the game's screens are loaded, the
// game manager's state, the character and name chosen for the game, and the buttons that show (by their
// entity's name). World units for the game, CSS pixels for what a finger touches.
// MurkholdProbeSetSetting stores a setting the way the game does, for the test that reloads the page.

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <string>

#include "app/WebGame.h"
#include "core/GameResources.h"
#include "dungeon/Doorway.h"
#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/sdl/PixelLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "player/CurrentPlayerSO.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "rooms/Door.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {
namespace {

nlohmann::json Xy(Vector2 v) {
    return nlohmann::json::array({v.x, v.y});
}

// Follows what the probe cannot see afterwards: the application pauses the world sends, and the frames
// in which the player rolled (a roll is over in a fraction of a second).
class PageWatch final : public Component {
public:
    void OnApplicationPause(bool paused) override {
        this->paused = paused;
        ++pauseChanges;
    }
    void Update() override {
        GameManager* gm = GameManager::Instance();
        Player* player = gm ? gm->GetPlayer() : nullptr;
        if (player && player->playerControl && player->playerControl->isPlayerRolling) ++rollFrames;
    }
    bool paused = false;
    int pauseChanges = 0;
    uint64_t rollFrames = 0;
};

PageWatch* g_watch = nullptr;

// A box of the interface (screen pixels of the picture, y up) in CSS pixels of the page (y down).
nlohmann::json CssBox(const WebGame& game, Rect screen) {
    int drawableWidth = 1, drawableHeight = 1, windowWidth = 1, windowHeight = 1;
    game.window.DrawableSize(drawableWidth, drawableHeight);
    game.window.WindowSize(windowWidth, windowHeight);
    PixelLayout layout = PixelLayout::For(drawableWidth, drawableHeight);
    float perPointX = float(drawableWidth) / float(std::max(windowWidth, 1));
    float perPointY = float(drawableHeight) / float(std::max(windowHeight, 1));
    float left = (screen.x + float(layout.offsetX)) / perPointX;
    float top = float(windowHeight) - (screen.yMax() + float(layout.offsetY)) / perPointY;
    return {left, top, screen.width / perPointX, screen.height / perPointY};
}

nlohmann::json Probe(WebGame& game) {
    World& world = game.world;
    nlohmann::json j;
    j["running"] = true;
    j["frames"] = game.frames;
    j["screen"] = {world.screenWidth, world.screenHeight};
    const World::SafeInsets& inset = world.screenSafeInsets;
    j["safeInsets"] = {inset.left, inset.right, inset.top, inset.bottom};
    if (g_watch) {
        j["paused"] = g_watch->paused;
        j["pauseChanges"] = g_watch->pauseChanges;
        j["rollFrames"] = g_watch->rollFrames;
    }
    j["music"] = {WebMusicProgress(0), WebMusicProgress(1)};
    if (game.audio) j["audio"] = {{"device", game.audio->deviceName()}, {"voices", game.audio->voiceCount()}};
    const FrameStatistics& statistics = game.loop->statistics();
    j["frameMs"] = {{"last", statistics.last() * 1000}, {"p99", statistics.Percentile99() * 1000}};
    j["settings"] = {{"musicVolume", SettingsStore::GetInt("musicVolume", -1)},
                     {"soundsVolume", SettingsStore::GetInt("soundsVolume", -1)}};

    nlohmann::json controls = nlohmann::json::array();
    for (OnScreenStick* stick : world.FindObjectsOfType<OnScreenStick>()) {
        auto* rect = stick->entity().GetComponent<RectTransform>();
        if (!rect) continue;
        controls.push_back({{"kind", "stick"},
                            {"name", stick->stickName},
                            {"box", CssBox(game, rect->ScreenRect())},
                            {"input", Xy(stick->inputVector)}});
    }
    for (OnScreenButton* button : world.FindObjectsOfType<OnScreenButton>()) {
        auto* rect = button->entity().GetComponent<RectTransform>();
        if (!rect) continue;
        controls.push_back({{"kind", "button"},
                            {"name", button->action},
                            {"box", CssBox(game, rect->ScreenRect())},
                            {"held", button->held()}});
    }
    j["controls"] = controls;
    nlohmann::json fields = nlohmann::json::array();
    for (TextInput* field : world.FindObjectsOfType<TextInput>()) {
        auto* rect = field->entity().GetComponent<RectTransform>();
        if (!rect) continue;
        const Entity* parent = field->entity().parent();
        fields.push_back({{"name", field->entity().name()},
                          {"parent", parent ? parent->name() : std::string()},
                          {"text", field->text},
                          {"focused", field->isFocused()},
                          {"box", CssBox(game, rect->ScreenRect())}});
    }
    j["textFields"] = fields;
    nlohmann::json buttons = nlohmann::json::array();
    for (Button* button : world.FindObjectsOfType<Button>()) {
        auto* rect = button->entity().GetComponent<RectTransform>();
        if (!rect) continue;
        buttons.push_back({{"name", button->entity().name()},
                           {"interactable", button->IsInteractable()},
                           {"box", CssBox(game, rect->ScreenRect())}});
    }
    j["buttons"] = buttons;
    nlohmann::json scenes = nlohmann::json::array();
    for (const char* name : {"MainMenuScene", "CharacterSelectorScene", "HighScoreScene", "InstructionsScene",
                             "MainGameScene"}) {
        Scene* scene = world.GetScene(name);
        if (scene && scene->isLoaded) scenes.push_back(name);
    }
    j["scenes"] = scenes;

    GameManager* gm = GameManager::Instance();
    if (gm) j["gameState"] = std::string(EnumToString(gm->gameState));
    // The game's resources name the music, so they are looked at only once a scene has loaded them (the
    // music arrives after the first frames).
    GameResources* resources = scenes.empty() ? nullptr : GameResources::Instance();
    if (resources && resources->currentPlayer) {
        const CurrentPlayerSO& chosen = *resources->currentPlayer;
        j["chosen"] = {{"name", chosen.playerName},
                       {"character", chosen.playerDetails ? chosen.playerDetails->playerCharacterName : ""}};
    }
    Player* player = gm ? gm->GetPlayer() : nullptr;
    if (player) {
        j["player"] = {
            {"position", Xy(player->GetPlayerPosition().xy())},
            {"rolling", player->playerControl && player->playerControl->isPlayerRolling},
            {"controlled", player->playerControl && !player->playerControl->isPlayerMovementDisabled}};
    }
    Room* room = gm ? gm->GetCurrentRoom() : nullptr;
    if (room) {
        j["room"] = room->id;
        nlohmann::json doors = nlohmann::json::array();
        InstantiatedRoom* built = room->instantiatedRoom.Get();
        if (built) {
            Vector2Int offset = room->lowerBounds - room->templateLowerBounds;
            for (Door* door : built->entity().GetComponentsInChildren<Door>()) {
                Vector2 at = door->transform().position().xy();
                // The connected doorway nearest the door gives its way out.
                const Doorway* nearest = nullptr;
                float best = 4;
                for (const Doorway& d : room->doorWayList) {
                    if (!d.isConnected) continue;
                    float distance = Vector2::Distance((d.position + offset).ToVector2(), at);
                    if (distance < best) {
                        best = distance;
                        nearest = &d;
                    }
                }
                doors.push_back(
                    {{"position", Xy(at)},
                     {"outward", Xy(nearest ? OutwardStep(nearest->orientation).ToVector2() : Vector2{})},
                     {"open", door->isOpen}});
            }
        }
        j["doors"] = doors;
    }
    return j;
}

}  // namespace

void AttachPageProbe(World& world) {
    DetachedTree tree(&world);
    Entity* root = tree.Add("PageProbe", nullptr);
    g_watch = root->AddComponent<PageWatch>();
    world.Attach(std::move(tree), nullptr, world.persistentScene());
}

}  // namespace mh

extern "C" EMSCRIPTEN_KEEPALIVE const char* MurkholdProbe() {
    static std::string text;
    mh::WebGame* game = mh::RunningWebGame();
    text = game ? mh::Probe(*game).dump() : std::string(R"({"running":false})");
    return text.c_str();
}

// Stores a setting as the game would, through the settings store and so the data folder's save hook.
extern "C" EMSCRIPTEN_KEEPALIVE void MurkholdProbeSetSetting(const char* key, int value) {
    mh::SettingsStore::SetInt(key, value);
}
