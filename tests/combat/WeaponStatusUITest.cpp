// The weapon status display: its texts, the clip's icons, the reload bar and the blinking prompt, on the
// game's own display template.

#include "ui/WeaponStatusUI.h"

#include <gtest/gtest.h>

#include <string>

#include "CombatFixtures.h"
#include "combat/WeaponDetailsSO.h"
#include "core/ReloadWeaponEvent.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"

namespace mh {
namespace {

// Each test calls Show first, since ui stays null until then, and afterwards reads the display's
// own fields. The shooter and its weapon come from the base fixture.
class WeaponStatusUITest : public test::CombatTest {
protected:
    WeaponStatusUITest() { MakeManagers(); }

    // A shooter holding the weapon (number 1 in its list) and the display following it, after a frame.
    void Show(const std::string& weaponFields) {
        // The weapon made next names this ammunition by its path, so it is created first.
        MakeAmmo("Recorded", R"("ammoPrefabArray": ["templates/testRecorded.json"], "ammoChargeTime": 0)");
        // The caller's fields follow a comma inside the JSON text, so they must hold at least one
        // field, with no comma at the start or the end.
        MakeShooter(MakeWeaponDetails(
            "Shown", R"("weaponName": "Machine Pistol", "weaponCurrentAmmo": "data/ammo/Recorded.json", )" +
                         weaponFields));
        weapon->weaponListPosition = 1;
        Entity* root = InstantiateInactive(world, *Template("templates/ui/WeaponStatus.json"));
        ASSERT_NE(root, nullptr);
        ui = root->GetComponent<WeaponStatusUI>();
        ASSERT_NE(ui, nullptr);
        // The player is set while the display is still inactive, so whatever the display does on
        // being activated already finds it.
        ui->player = shooter->GetComponent<Player>();
        root->SetActive(true);
        Frames(1);
    }
    // A top-up of 0 percent adds nothing to the reserve, so this is a plain refill of the clip.
    void Reload(Weapon* w) { shooter->GetComponent<ReloadWeaponEvent>()->CallReloadWeaponEvent(w, 0); }
    // The bar is drawn by its horizontal scale: 0.5 is half full and 1 is full.
    float BarScale() const { return ui->reloadBar->transform().localScale().x; }
    bool BarIsGreen() const { return ui->barImage->color == Color(0, 1, 0, 1); }
    bool BarIsRed() const { return ui->barImage->color == Color(1, 0, 0, 1); }

    WeaponStatusUI* ui = nullptr;
};

// The text and bar functions are static and need only a weapon, so this test runs without a
// shooter or a display. Infinite ammunition takes precedence over the count: the staff's -4 is not
// written out.
TEST_F(WeaponStatusUITest, NamesNumbersAndAmmunitionAreWrittenOut) {
    struct Case {
        const char* fields;
        int listPosition, remaining;
        const char* name;
        const char* ammo;
    };
    const Case cases[] = {
        {R"("weaponName": "Pistol", "weaponAmmoCapacity": 100)", 1, 40, "(1) PISTOL", "40 / 100"},
        {R"("weaponName": "Machine Pistol", "weaponAmmoCapacity": 300)", 2, 0, "(2) MACHINE PISTOL",
         "0 / 300"},
        {R"("weaponName": "Staff", "hasInfiniteAmmo": true)", 3, -4, "(3) STAFF", "INFINITE AMMO"},
    };
    // The counter runs on through both loops, so each weapon gets a name of its own, Named0 to
    // Named2 and then Bar3 to Bar6.
    int n = 0;
    for (const Case& c : cases) {
        Weapon w = Weapon::Create(*MakeWeaponDetails("Named" + std::to_string(n++), c.fields));
        w.weaponListPosition = c.listPosition;
        w.weaponRemainingAmmo = c.remaining;
        EXPECT_EQ(WeaponStatusUI::WeaponNameText(w), c.name);
        EXPECT_EQ(WeaponStatusUI::AmmoText(w), c.ammo);
    }

    struct BarCase {
        const char* reloadTime;
        float timer, fraction;
    };
    // A weapon that reloads in no time shows a full bar rather than dividing by nothing.
    const BarCase bars[] = {{"2", 1, 0.5f}, {"2", 2.1f, 1}, {"0", 0, 1}, {"0", 0.5f, 1}};
    for (const BarCase& b : bars) {
        Weapon w = Weapon::Create(*MakeWeaponDetails("Bar" + std::to_string(n++),
                                                     std::string("\"weaponReloadTime\": ") + b.reloadTime));
        w.weaponReloadTimer = b.timer;
        // A timer of 1 against 2 seconds gives 0.5. One of 2.1 would give 1.05 and is held at 1,
        // so the bar cannot grow past its frame.
        EXPECT_FLOAT_EQ(WeaponStatusUI::ReloadBarFraction(w), b.fraction);
    }
}

TEST_F(WeaponStatusUITest, AFullWeaponShowsItsPictureNameAmmunitionAndOneIconPerRound) {
    Show(
        R"("weaponSprite": "sprites/weapons/smg.json", "weaponClipAmmoCapacity": 12, "weaponAmmoCapacity": 40)");
    EXPECT_EQ(ui->weaponImage->sprite, weapon->weaponDetails->weaponSprite);
    EXPECT_EQ(ui->weaponNameText->text, "(1) MACHINE PISTOL");
    EXPECT_EQ(ui->ammoRemainingText->text, "40 / 40");
    // The icons count the 12 rounds in the clip, not the 40 in reserve.
    ASSERT_EQ(ui->ammoIconList.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        auto* rect = ui->ammoIconList[i]->GetComponent<RectTransform>();
        ASSERT_NE(rect, nullptr);
        // The icons stack upwards from 0 in steps of 4, so the twelfth sits at 44. The comparison
        // is exact.
        EXPECT_EQ(rect->anchoredPosition, (Vector2{0, 4.f * float(i)}));
        EXPECT_TRUE(ui->ammoIconList[i]->activeInHierarchy());
    }
    EXPECT_TRUE(BarIsGreen());
    EXPECT_FLOAT_EQ(BarScale(), 1);
    EXPECT_EQ(ui->reloadText->text, "");
}

TEST_F(WeaponStatusUITest, TheLastRoundEmptiesTheColumnTurnsTheBarRedAndBlinksTheReloadPrompt) {
    Show(R"("weaponClipAmmoCapacity": 2, "weaponFireRate": 0.25)");
    // Counted after Show has run its frame, when the icons for a full clip are already there. The
    // same count at the end shows that firing neither created nor destroyed an entity.
    const size_t entities = world.entityCount();
    Hold(1);
    Release(1);
    EXPECT_EQ(ui->ammoIconList.size(), 1u);
    // A shot takes its round from the reserve as well as from the clip, which is why a later
    // refill of the clip leaves the reserve alone.
    EXPECT_EQ(ui->ammoRemainingText->text, "99 / 100");
    // A fire rate of 0.25 s is 16 frames of 1/64 s, so 20 frames are enough for the weapon to fire
    // again.
    Frames(20);
    Hold(1);
    Release(1);
    EXPECT_TRUE(ui->ammoIconList.empty());
    EXPECT_TRUE(BarIsRed());
    // On for 0.3 s (19.2 frames, so the wait ends in the 20th), off for as long, on again.
    EXPECT_EQ(ui->reloadText->text, "RELOAD");
    Frames(19);
    EXPECT_EQ(ui->reloadText->text, "RELOAD");
    Frames(1);
    EXPECT_EQ(ui->reloadText->text, "");
    Frames(19);
    EXPECT_EQ(ui->reloadText->text, "");
    Frames(1);
    EXPECT_EQ(ui->reloadText->text, "RELOAD");
    // The icons are shown and hidden, not made for every shot.
    EXPECT_EQ(world.entityCount(), entities);
}

TEST_F(WeaponStatusUITest, TheBarFillsOverAReloadAndTheDisplayIsReadyAgainWhenItEnds) {
    Show(R"("weaponClipAmmoCapacity": 6, "weaponReloadTime": 2)");
    weapon->weaponClipRemainingAmmo = 0;
    Reload(weapon);
    // No frame has passed since the request, so the display must have reacted inside the call
    // itself.
    EXPECT_TRUE(BarIsRed());
    EXPECT_EQ(ui->reloadText->text, "RELOAD");
    Frames(64);
    // 64 frames are 1 s of the 2 s reload. The request itself already makes one step, so the bar
    // stands near 65/128, and the tolerance covers that extra step.
    EXPECT_NEAR(BarScale(), 0.5f, 0.02f);
    // Together with the first 64 this makes 134 frames, past the 128 that the reload needs.
    Frames(70);
    EXPECT_FALSE(weapon->isWeaponReloading);
    EXPECT_TRUE(BarIsGreen());
    EXPECT_FLOAT_EQ(BarScale(), 1);
    EXPECT_EQ(ui->reloadText->text, "");
    EXPECT_EQ(ui->ammoIconList.size(), 6u);
}

TEST_F(WeaponStatusUITest, AnInfiniteClipNeverAsksForAReloadOnScreen) {
    Show(R"("hasInfiniteClipCapacity": true, "hasInfiniteAmmo": true, "weaponClipAmmoCapacity": 3,
           "weaponReloadTime": 1, "weaponFireRate": 0.25)");
    EXPECT_EQ(ui->ammoRemainingText->text, "INFINITE AMMO");
    EXPECT_EQ(ui->ammoIconList.size(), 3u);
    // At 16 frames a shot, 60 frames leave time for more shots than the clip's three rounds, so an
    // ordinary clip would have run dry.
    Hold(60);
    Release(1);
    // Even an outright request leaves the prompt blank and the bar full. The checks come 10 frames
    // later, well short of the 64 that a one-second reload takes.
    Reload(weapon);
    Frames(10);
    EXPECT_EQ(ui->reloadText->text, "");
    EXPECT_TRUE(BarIsGreen());
    EXPECT_FLOAT_EQ(BarScale(), 1);
}

TEST_F(WeaponStatusUITest, SwitchingAwayFromAReloadShowsTheNewWeaponAndIgnoresTheOldOnesEnd) {
    Show(R"("weaponClipAmmoCapacity": 6, "weaponReloadTime": 1)");
    Weapon* other =
        AddWeapon(MakeWeaponDetails("Spare", R"("weaponName": "Spare", "weaponClipAmmoCapacity": 4)"));
    other->weaponListPosition = 2;
    weapon->weaponClipRemainingAmmo = 0;
    Reload(weapon);
    Frames(10);
    PutInHand(other);
    EXPECT_EQ(ui->weaponNameText->text, "(2) SPARE");
    // The red bar, its partial length and the prompt belonged to the first weapon's reload, so
    // none of them may carry over to the spare.
    EXPECT_TRUE(BarIsGreen());
    EXPECT_FLOAT_EQ(BarScale(), 1);
    EXPECT_EQ(ui->reloadText->text, "");
    EXPECT_EQ(ui->ammoIconList.size(), 4u);

    // The first weapon's reload ends in the background; the display stays on the spare.
    other->weaponClipRemainingAmmo = 1;
    Frames(70);
    EXPECT_FALSE(weapon->isWeaponReloading);
    EXPECT_EQ(weapon->weaponClipRemainingAmmo, 6);
    // The spare's clip was set to 1 directly, without an event. Had the end of the other reload
    // made the display redraw its icons, one would be left here instead of 4.
    EXPECT_EQ(ui->ammoIconList.size(), 4u);
    EXPECT_EQ(ui->weaponNameText->text, "(2) SPARE");
}

}  // namespace
}  // namespace mh
