// The menus inside the game scene: the pause menu (its first show, its volume rows, its settings screen,
// the way back to the main menu) and the restart button at the end, by keyboard and pad, and the settings
// the game follows: the hit flash, the screen shake, the shots' outlines and the left-handed controls.

#include <gtest/gtest.h>

#include <cmath>

#include "MenuFixture.h"
#include "audio/MusicManager.h"
#include "combat/Ammo.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/Health.h"
#include "core/DestroyedEvent.h"
#include "flow/GameManager.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "ui/GameSettings.h"
#include "ui/InterfaceSettings.h"
#include "ui/PauseMenuUI.h"
#include "ui/ScreenShake.h"

namespace mh {
namespace {

// Each test calls OpenGame itself, so that it can change settings before the scene loads.
class InGameTest : public menutest::MenuTest {
protected:
    void OpenGame() {
        // Seeded before the load so that the run uses this seed; the pause menu test expects to
        // read the same 7 in its text.
        world.SeedRun(7);
        world.LoadScene("MainGameScene");
        ASSERT_TRUE(SceneLoaded("MainGameScene"));
        Frames(2);
        game = GameManager::Instance();
        ASSERT_TRUE(game);
        player = game->GetPlayer();
        ASSERT_TRUE(player);
    }
    bool Paused() const { return game->gameState == GameState::gamePaused; }
    bool MenuShown() { return Shown("PauseMenu"); }

    // Both point into the loaded game scene. Once a test has gone to the main menu they must not
    // be used until OpenGame has filled them again, which is why such tests then check scene names
    // instead of Paused().
    GameManager* game = nullptr;
    Player* player = nullptr;
};

TEST_F(InGameTest, ThePauseMenuShowsWholeAndQuittingLeavesTimeRunning) {
    OpenGame();
    // The menu is authored inactive: its first show must not hide it again.
    ASSERT_FALSE(Find("PauseMenu")->activeSelf());
    Press(Key::Escape);
    ASSERT_TRUE(Paused());
    // Frames go on being run while the time scale is 0, so the menu gets time to hide itself
    // wrongly before the check.
    Frames(30);
    EXPECT_TRUE(MenuShown());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    EXPECT_EQ(Selected(), "ResumeBtn");
    EXPECT_EQ(Find("Seed")->GetComponent<Text>()->text, "seed 7");

    // A pad's B resumes.
    PressPad(PadButton::East);
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(MenuShown());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);

    // Down to the main menu button, by keyboard, and out: the menu runs at full time.
    Press(Key::Escape);
    ASSERT_TRUE(Paused());
    EXPECT_EQ(Selected(), "ResumeBtn");
    Press(Key::Down);
    EXPECT_EQ(Selected(), "SettingsBtn");
    Press(Key::Down);
    EXPECT_EQ(Selected(), "MainMenuBtn");
    Press(Key::Return);
    Frames(2);
    EXPECT_TRUE(SceneLoaded("MainMenuScene"));
    EXPECT_FALSE(SceneLoaded("MainGameScene"));
    // The menu was left while paused, at time scale 0, and that value would outlive the scene if
    // quitting did not restore it.
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
}

TEST_F(InGameTest, TheRestartButtonShowsItsFocusAndTakesReturnOrA) {
    for (Device d : {Device::Keyboard, Device::Pad}) {
        SCOPED_TRACE(d == Device::Keyboard ? "keyboard" : "pad");
        // Opened anew for each device, because confirming the button ends every pass in the main
        // menu.
        OpenGame();
        // Raises the player's destroyed event directly, so the test needs no fight to reach the
        // end of the game.
        player->destroyedEvent->CallDestroyedEvent(true, 0);
        // The button comes only after some time, so this runs up to 1200 frames and stops as soon
        // as it shows. The assertion after the loop tells success from running out of frames.
        for (int i = 0; i < 60 * 20 && !Shown("ResetBtn"); ++i)
            Frames(1);
        ASSERT_TRUE(Shown("ResetBtn"));
        // A key press makes the focus show (it hides for touch players).
        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "ResetBtn");
        FocusNavigator* navigator = Navigator();
        ASSERT_TRUE(navigator && navigator->highlight);
        EXPECT_TRUE(navigator->focusShown());
        EXPECT_TRUE(navigator->highlight->entity().activeInHierarchy());
        Confirm(d);
        Frames(2);
        EXPECT_TRUE(SceneLoaded("MainMenuScene"));
        EXPECT_FALSE(SceneLoaded("MainGameScene"));
    }
}

// One opened game serves both devices, as each pass ends with the game resumed. The music volume
// is not put back, so the second pass starts one step higher than the first.
TEST_F(InGameTest, VolumeRowsAndTheSettingsScreenInsideThePauseMenu) {
    OpenGame();
    for (Device d : {Device::Keyboard, Device::Pad}) {
        SCOPED_TRACE(d == Device::Keyboard ? "keyboard" : "pad");
        d == Device::Keyboard ? Press(Key::Escape) : PressPad(PadButton::Start);
        ASSERT_TRUE(Paused());
        ASSERT_EQ(Selected(), "ResumeBtn") << "each showing starts at the top";
        Move(d, {0, 1});
        EXPECT_EQ(Selected(), "Sounds");
        Move(d, {0, 1});
        ASSERT_EQ(Selected(), "Music");
        // Read afresh in each pass and compared relatively, so the test does not depend on the
        // starting volume, only on there being room for another step up.
        const int music = MusicManager::Instance()->musicVolume;
        Move(d, {1, 0});
        EXPECT_EQ(MusicManager::Instance()->musicVolume, music + 1);
        EXPECT_EQ(Find("PauseMenu")->GetComponent<PauseMenuUI>()->musicLevelText->text,
                  std::to_string(music + 1));

        // Three pushes down undo the two pushes up and go one further: Music to Sounds, to
        // ResumeBtn, to SettingsBtn.
        Move(d, {0, -1});
        Move(d, {0, -1});
        Move(d, {0, -1});
        ASSERT_EQ(Selected(), "SettingsBtn");
        Confirm(d);
        EXPECT_TRUE(Shown("Settings"));
        EXPECT_EQ(Selected(), "Music");
        // "back" closes the settings first, then resumes (Escape is the pause too: a pad's B here).
        PressPad(PadButton::East);
        EXPECT_FALSE(Shown("Settings"));
        EXPECT_TRUE(MenuShown());
        // The focus returns to the button that opened the settings, not to the top of the menu as
        // on a fresh showing.
        EXPECT_EQ(Selected(), "SettingsBtn");
        PressPad(PadButton::East);
        EXPECT_FALSE(Paused());
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    }
}

TEST_F(InGameTest, HitsFlashAndShakeAsTheSettingsSay) {
    OpenGame();
    Camera* camera = Camera::main();
    ASSERT_TRUE(camera);
    auto* shake = world.FindObjectOfType<ScreenShake>();
    ASSERT_TRUE(shake);
    SpriteRenderer* body = player->spriteDrawer;
    ASSERT_TRUE(body);

    // As designed: a flash, no shake.
    player->health->TakeDamage(1);
    Frames(1);
    EXPECT_EQ(body->color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(shake->isShaking());
    // Long enough for the flash to end and for the immunity after the first hit to run out;
    // otherwise the second hit below would not count.
    Frames(120);
    EXPECT_EQ(body->color, Color::White());

    // Both settings are now the reverse of the first half, and they are changed while the game
    // runs, so this also shows that they apply without a reload.
    GameSettings::Set(Setting::HitFlash, 0);
    GameSettings::Set(Setting::ScreenShake, 1);
    Frames(1);
    player->health->TakeDamage(1);
    bool sawRed = false;
    float furthest = 0;
    // Looks at every frame and keeps the largest offset, since a single look could fall on a
    // moment when the shake passes near zero, or miss a brief flash.
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        sawRed = sawRed || body->color == Color{1, 0, 0, 1};
        furthest = std::max(furthest, shake->currentOffset().Magnitude());
    }
    EXPECT_FALSE(sawRed);
    EXPECT_GT(furthest, 0);
    // The offset may reach the amplitude on x and y at once, so the longest allowed is the
    // diagonal: an amplitude of 0.1 allows about 0.141.
    EXPECT_LE(furthest, shake->amplitude * std::sqrt(2.f));
    EXPECT_FALSE(player->health->isDamageable) << "the immunity lasts without its flash";
    Frames(20);
    EXPECT_FALSE(shake->isShaking());
    // The offset must end at exactly zero, or the view would stay displaced after the shake.
    EXPECT_EQ(shake->currentOffset(), (Vector3{}));
}

TEST_F(InGameTest, ShotsAreOutlinedByOwnerWhenAsked) {
    GameSettings::Set(Setting::ShotOutlines, 1);
    OpenGame();
    const AmmoDetailsSO* playerShot = Assets::Load<AmmoDetailsSO>("data/ammo/PistolAmmo.json");
    const AmmoDetailsSO* enemyShot = Assets::Load<AmmoDetailsSO>("data/ammo/EnemyBoltAmmo.json");
    ASSERT_TRUE(playerShot && enemyShot);
    // A shot with a charge time may show its charge material instead of the outline, so the
    // player's shot must have none for the checks below to hold.
    ASSERT_EQ(playerShot->ammoChargeTime, 0);
    // The same object is initialised three times, so each call also has to replace the material
    // left by the one before.
    Ammo* ammo = world.FindObjectOfType<Ammo>(true);
    ASSERT_TRUE(ammo);
    ammo->InitialiseAmmo(*playerShot, 0, 0, 1, {1, 0, 0});
    // Materials are compared by address, so OutlineMaterial has to return the same object on each
    // call; true picks the player's outline and false the enemy's.
    EXPECT_EQ(ammo->spriteRenderer->sharedMaterial(), &InterfaceSettings::OutlineMaterial(true));
    EXPECT_EQ(ammo->spriteRenderer->sharedMaterial()->shader(), "Sprites/Outline");
    ammo->InitialiseAmmo(*enemyShot, 0, 0, 1, {1, 0, 0});
    // The expected material follows the asset's own charge time, so the test still holds if that
    // value is edited.
    const Material* expected = enemyShot->ammoChargeTime > 0 ? enemyShot->ammoChargeMaterial
                                                             : &InterfaceSettings::OutlineMaterial(false);
    EXPECT_EQ(ammo->spriteRenderer->sharedMaterial(), expected) << "a charge keeps its own look";

    GameSettings::Set(Setting::ShotOutlines, 0);
    Frames(1);
    // The shot is initialised again after the setting changes, because the check concerns the
    // material chosen at that point.
    ammo->InitialiseAmmo(*playerShot, 0, 0, 1, {1, 0, 0});
    EXPECT_EQ(ammo->spriteRenderer->sharedMaterial(), playerShot->ammoMaterial);
}

TEST_F(InGameTest, LeftHandedControlsAreMirroredFromTheStart) {
    // Set before the scene loads, with no change afterwards, so the controls have to read the
    // setting when they start.
    GameSettings::Set(Setting::LeftHanded, 1);
    OpenGame();
    auto* moveStick = Find("MoveStick")->GetComponent<RectTransform>();
    auto* lookStick = Find("LookStick")->GetComponent<RectTransform>();
    // An anchor of (1, 0) is the lower-right corner and (0, 0) the lower-left. The anchors alone
    // don't prove the place, since an offset that was not mirrored could push a stick off the
    // screen, so the centres are checked too: on a screen 640 wide, the move stick must lie beyond
    // 320.
    EXPECT_EQ(moveStick->anchorMin, (Vector2{1, 0}));
    EXPECT_EQ(lookStick->anchorMin, (Vector2{0, 0}));
    EXPECT_LT(lookStick->ScreenCenter().x, world.screenWidth / 2.f);
    EXPECT_GT(moveStick->ScreenCenter().x, world.screenWidth / 2.f);
}

}  // namespace
}  // namespace mh
