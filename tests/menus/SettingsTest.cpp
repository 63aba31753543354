// The settings screen and what the settings do: stepping by keyboard and pad, keeping the values in the
// settings store (the frame cap's too, read by the window), damaged stored values, the interface's size, and
// the on-screen controls' layout.

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "audio/MusicManager.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchControls.h"
#include "ui/GameSettings.h"
#include "ui/HandedMirror.h"
#include "ui/InterfaceSettings.h"
#include "ui/MainMenuUI.h"
#include "ui/SettingRow.h"
#include "ui/SettingsMenuUI.h"

namespace mh {
namespace {

using menutest::MenuTest;

class SettingsTest : public MenuTest {
protected:
    void OpenSettings() {
        OpenMainMenu();
        world.FindObjectOfType<MainMenuUI>()->OpenSettings();
        Frames(2);
        ASSERT_TRUE(Shown("Settings"));
    }
    std::string Shows(const char* row) const {
        auto* r = Find(row)->GetComponent<SettingRow>();
        return r && r->valueText ? r->valueText->text : "?";
    }
};

TEST_F(SettingsTest, RowsStepByKeyboardAndPadAndTheValuesAreKept) {
    for (Device d : {Device::Keyboard, Device::Pad}) {
        SCOPED_TRACE(d == Device::Keyboard ? "keyboard" : "pad");
        GameSettings::ResetAll();
        OpenSettings();
        ASSERT_EQ(Selected(), "Music");
        EXPECT_EQ(Shows("Music"), "10");
        Move(d, {1, 0});  // left and right step the selected row
        EXPECT_EQ(MusicManager::Instance()->musicVolume, 11);
        EXPECT_EQ(Shows("Music"), "11");
        Move(d, {0, -1});
        Move(d, {0, -1});
        ASSERT_EQ(Selected(), "Interface");
        EXPECT_EQ(Shows("Interface"), "100%");
        Move(d, {1, 0});
        EXPECT_EQ(Shows("Interface"), "CRISP");
        Move(d, {-1, 0});
        Move(d, {-1, 0});
        EXPECT_EQ(Shows("Interface"), "90%");
        Move(d, {0, -1});
        ASSERT_EQ(Selected(), "Shake");
        Confirm(d);  // confirm flips a switch
        EXPECT_EQ(Shows("Shake"), "ON");
        // Rows take left and right, so the touch column is reached from the buttons below.
        Move(d, {0, -1});
        Move(d, {0, -1});
        Move(d, {0, -1});
        EXPECT_EQ(Selected(), "Defaults");
        Move(d, {1, 0});
        EXPECT_EQ(Selected(), "Back");
        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "FrameCap");
        EXPECT_EQ(Shows("FrameCap"), "60");
        Move(d, {-1, 0});
        Move(d, {-1, 0});  // 30 is the lowest
        EXPECT_EQ(Shows("FrameCap"), "30");
        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "DeadZone");
        Move(d, {1, 0});
        Move(d, {1, 0});
        EXPECT_EQ(Shows("DeadZone"), "10%");
        Back(d);
        EXPECT_FALSE(Shown("Settings"));

        // Kept in the store: read again from the file.
        world.LoadScene("HighScoreScene");
        Frames(1);
        SettingsStore::Reload();
        EXPECT_EQ(SettingsStore::GetInt("musicVolume"), 11);
        EXPECT_EQ(GameSettings::Get(Setting::MusicVolume), 11);
        EXPECT_EQ(GameSettings::Get(Setting::InterfaceScale), 90);
        EXPECT_TRUE(GameSettings::IsOn(Setting::ScreenShake));
        EXPECT_EQ(GameSettings::Get(Setting::StickDeadZone), 10);
        EXPECT_EQ(SettingsStore::GetInt("frameCap"), 30) << "the key the window reads";
    }
}

TEST_F(SettingsTest, ThePointerStepsTheRowsAndDefaultsPutEverythingBack) {
    OpenSettings();
    auto* row = Find("StickSize")->GetComponent<SettingRow>();
    ASSERT_TRUE(row);
    for (int i = 0; i < 10; ++i)
        row->Increase();
    EXPECT_EQ(GameSettings::Get(Setting::StickSize), 160) << "the top end holds";
    row->Decrease();
    EXPECT_EQ(GameSettings::Get(Setting::StickSize), 150);
    Find("LeftHanded")->GetComponent<SettingRow>()->Increase();
    EXPECT_TRUE(GameSettings::IsOn(Setting::LeftHanded));
    world.FindObjectOfType<SettingsMenuUI>()->ResetToDefaults();
    for (const SettingInfo& info : GameSettings::All())
        EXPECT_EQ(GameSettings::Get(info.setting), info.defaultValue) << info.key;
}

TEST_F(SettingsTest, DamagedStoredValuesReadAsTheNearerEndOrTheDefault) {
    struct Case {
        const char* key;
        int stored;
        Setting setting;
        int read;
    };
    for (const Case c :
         {Case{"stickSize", 999, Setting::StickSize, 160},
          Case{"stickOpacity", -5, Setting::StickOpacity, 20},
          Case{"interfaceScale", 55, Setting::InterfaceScale, 100}, Case{"hitFlash", 7, Setting::HitFlash, 1},
          Case{"musicVolume", -3, Setting::MusicVolume, 0}, Case{"frameCap", 45, Setting::FrameCap, 60}}) {
        SettingsStore::SetInt(c.key, c.stored);
        EXPECT_EQ(GameSettings::Get(c.setting), c.read) << c.key;
    }
}

TEST_F(SettingsTest, TheInterfaceIsCrispInWholeStepsOrSmoothAtItsShare) {
    Entity* e = world.CreateEntity("Canvas");
    auto* canvas = e->AddComponent<Canvas>();
    Entity* box = world.CreateEntity("Box", e);
    auto* rect = box->AddComponent<RectTransform>();
    rect->sizeDelta = {100, 100};
    struct Case {
        int interfaceScale;
        int screenWidth, screenHeight;
        float factor;
    };
    // -1: nothing stored, the default. Smooth, a screen narrower than 16:9 keeps the whole width (4:3).
    for (const Case c :
         {Case{-1, 1280, 719, 719.f / 360}, Case{-1, 960, 540, 1.5f}, Case{-1, 1024, 768, 1.6f},
          Case{0, 1280, 720, 2}, Case{0, 1280, 719, 1}, Case{0, 1024, 768, 2},
          Case{100, 1280, 719, 719.f / 360}, Case{80, 1280, 720, 1.6f}, Case{50, 1920, 1080, 1.5f}}) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        if (c.interfaceScale < 0)
            GameSettings::ResetAll();
        else
            GameSettings::Set(Setting::InterfaceScale, c.interfaceScale);
        InterfaceSettings::Apply(world);
        world.screenWidth = c.screenWidth;
        world.screenHeight = c.screenHeight;
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.factor);
        // The canvas's kept tree follows.
        EXPECT_FLOAT_EQ(canvas->Tree()->nodes[1].screen.width, 100 * c.factor);
    }
}

// A touch canvas like the game's: the move stick at the lower left, the look stick and a button beside it
// at the lower right, the pause button at the top right; and on another canvas a panel that changes sides
// with them.
class TouchLayoutTest : public MenuTest {
protected:
    TouchLayoutTest() {
        Entity* root = world.CreateEntity("Controls");
        root->AddComponent<Canvas>();
        auto* controls = root->AddComponent<TouchControls>();
        controls->followInput = false;
        move = Element(root, "MoveStick", {0, 0}, {72, 72})->entity().AddComponent<OnScreenStick>();
        look = Element(root, "LookStick", {1, 0}, {-72, 72})->entity().AddComponent<OnScreenStick>();
        look->stickName = "look";
        roll = Element(root, "RollButton", {1, 0}, {-168, 72});
        roll->sizeDelta = {40, 40};
        roll->entity().AddComponent<OnScreenButton>();
        pause = Element(root, "PauseButton", {1, 1}, {-24, -24});
        pause->sizeDelta = {32, 32};
        Entity* hud = world.CreateEntity("Hud");
        hud->AddComponent<Canvas>();
        panel = Element(hud, "Panel", {0.5f, 0}, {-36, 6});
        panel->pivot = {0.25f, 0};
        panel->entity().AddComponent<HandedMirror>();
        Frames(1);
    }
    RectTransform* Element(Entity* parent, const char* name, Vector2 anchor, Vector2 position) {
        Entity* e = world.CreateEntity(name, parent);
        auto* r = e->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = position;
        r->sizeDelta = {96, 96};
        return r;
    }
    RectTransform& Rect(Component* c) { return *c->entity().GetComponent<RectTransform>(); }
    void Apply() {
        InterfaceSettings::Apply(world);
        Frames(1);
    }
    OnScreenStick* move = nullptr;
    OnScreenStick* look = nullptr;
    RectTransform* roll = nullptr;
    RectTransform* pause = nullptr;
    RectTransform* panel = nullptr;
};

TEST_F(TouchLayoutTest, LeftHandedMirrorsTheControlsAndBackAgain) {
    GameSettings::Set(Setting::LeftHanded, 1);
    Apply();
    EXPECT_EQ(Rect(move).anchorMin, (Vector2{1, 0}));
    EXPECT_EQ(Rect(move).anchoredPosition, (Vector2{-72, 72}));
    EXPECT_EQ(Rect(look).anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(Rect(look).anchoredPosition, (Vector2{72, 72}));
    EXPECT_EQ(roll->anchorMax, (Vector2{0, 0}));
    EXPECT_EQ(roll->anchoredPosition, (Vector2{168, 72}));
    // The top row (pause, map) stays by the minimap, clear of the health in the other corner.
    EXPECT_EQ(pause->anchorMin, (Vector2{1, 1}));
    EXPECT_EQ(pause->anchoredPosition, (Vector2{-24, -24}));
    // The weapon panel, off the middle away from the look stick's buttons, changes sides with them.
    EXPECT_EQ(panel->anchorMin, (Vector2{0.5f, 0}));
    EXPECT_EQ(panel->pivot, (Vector2{0.75f, 0}));
    EXPECT_EQ(panel->anchoredPosition, (Vector2{36, 6}));
    // On the screen: the move stick now sits where the look stick was.
    EXPECT_EQ(Rect(move).ScreenRect(), (mh::Rect{1280 - 144 - 96, 48, 192, 192}));
    // Applying again changes nothing; switching it off puts the authored layout back.
    Apply();
    EXPECT_EQ(Rect(move).anchoredPosition, (Vector2{-72, 72}));
    GameSettings::Set(Setting::LeftHanded, 0);
    Apply();
    EXPECT_EQ(Rect(move).anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(Rect(move).anchoredPosition, (Vector2{72, 72}));
    EXPECT_EQ(roll->anchoredPosition, (Vector2{-168, 72}));
    EXPECT_EQ(panel->pivot, (Vector2{0.25f, 0}));
    EXPECT_EQ(panel->anchoredPosition, (Vector2{-36, 6}));
}

TEST_F(TouchLayoutTest, BiggerSticksKeepTheirGapsAndTheControlsFade) {
    GameSettings::Set(Setting::StickSize, 150);
    GameSettings::Set(Setting::StickOpacity, 40);
    Apply();
    EXPECT_FLOAT_EQ(move->entity().transform().localScale().x, 1.5f);
    // 24 units from the screen's corner as authored (72 − 48), now with a radius of 72.
    EXPECT_EQ(Rect(move).anchoredPosition, (Vector2{96, 96}));
    EXPECT_EQ(Rect(look).anchoredPosition, (Vector2{-96, 96}));
    // The button beside the look stick moves with it and out by its growth: 24 further from its centre.
    EXPECT_EQ(roll->anchoredPosition, (Vector2{-168 - 24 - 24, 96}));
    EXPECT_EQ(pause->anchoredPosition, (Vector2{-24, -24})) << "no stick in its corner";
    auto* group = move->entity().parent()->GetComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->alpha, 0.4f);
    GameSettings::ResetAll();
    Apply();
    EXPECT_EQ(Rect(move).anchoredPosition, (Vector2{72, 72}));
    EXPECT_FLOAT_EQ(move->entity().transform().localScale().x, 1.f);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
}

TEST_F(TouchLayoutTest, TheDeadZoneHoldsSmallPushesAtTheCentre) {
    GameSettings::Set(Setting::StickDeadZone, 20);
    Apply();
    EXPECT_FLOAT_EQ(move->deadZone, 0.2f);
    EXPECT_FLOAT_EQ(look->deadZone, 0.2f);
    // The stick's centre is at (144, 144) pixels and its radius 96: a push of 10% reads zero, one of 60%
    // reads (60 − 20) ÷ 80 = 50%.
    InputScript s;
    const uint64_t f = world.time().frameCount + 1;
    s.Touch(f, 1, {144 + 9.6f, 144}, true).Touch(f + 2, 1, {144 + 57.6f, 144}, true);
    backend.SetScript(s);
    Frames(2);
    EXPECT_EQ(move->inputVector, (Vector2{}));
    Frames(2);
    EXPECT_NEAR(move->inputVector.x, 0.5f, 1e-4f);
    EXPECT_NEAR(world.input().Stick("move").x, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace mh
