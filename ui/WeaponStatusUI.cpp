/*
 * Mirrors the player's current weapon onto the screen's image, texts, clip icons and reload bar.
 * The player is found on creation, its event channels are subscribed to on enable, and Start draws
 * the weapon already in hand; after that each event handler passes its weapon to the update
 * methods. Two routines run across frames, one moving the bar and one blinking the prompt, and
 * their handles are kept so that a new start first stops the old one. The bar's colour is shared
 * by both the prompt and the bar code, so the order of those calls matters.
 */
#include "ui/WeaponStatusUI.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "combat/ActiveWeapon.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/GameResources.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/Settings.h"
#include "core/WeaponFiredEvent.h"
#include "core/WeaponReloadedEvent.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"

namespace mh {

namespace {
constexpr Color kBarReady{0, 1, 0, 1};
constexpr Color kBarReloading{1, 0, 0, 1};
}  // namespace

void WeaponStatusUI::Fields(FieldVisitor& v) {
    v("weaponImage", weaponImage);
    v("ammoHolder", ammoHolder);
    v("reloadText", reloadText);
    v("ammoRemainingText", ammoRemainingText);
    v("weaponNameText", weaponNameText);
    v("reloadBar", reloadBar);
    v("barImage", barImage);
}

void WeaponStatusUI::OnCreate() {
    // Looked up this once: with no game manager or no player at this point, OnEnable subscribes to
    // nothing and Start draws nothing.
    GameManager* gameManager = GameManager::Instance();
    player = gameManager ? gameManager->GetPlayer() : nullptr;
}

void WeaponStatusUI::OnEnable() {
    Player* p = player.Get();
    if (!p) return;
    setActiveWeaponEvent_ = p->setActiveWeaponEvent;
    weaponFiredEvent_ = p->weaponFiredEvent;
    reloadWeaponEvent_ = p->reloadWeaponEvent;
    weaponReloadedEvent_ = p->weaponReloadedEvent;
    // Each subscription here needs its counterpart in OnDisable, with the same object and the same
    // method.
    if (auto* e = setActiveWeaponEvent_.Get())
        e->OnSetActiveWeapon.Subscribe(this, &WeaponStatusUI::SetActiveWeaponEvent_OnSetActiveWeapon);
    if (auto* e = weaponFiredEvent_.Get())
        e->OnWeaponFired.Subscribe(this, &WeaponStatusUI::WeaponFiredEvent_OnWeaponFired);
    if (auto* e = reloadWeaponEvent_.Get())
        e->OnReloadWeapon.Subscribe(this, &WeaponStatusUI::ReloadWeaponEvent_OnReloadWeapon);
    if (auto* e = weaponReloadedEvent_.Get())
        e->OnWeaponReloaded.Subscribe(this, &WeaponStatusUI::WeaponReloadedEvent_OnWeaponReloaded);
}

void WeaponStatusUI::OnDisable() {
    // A channel that has been destroyed reads as null here and needs no unsubscribing.
    if (auto* e = setActiveWeaponEvent_.Get())
        e->OnSetActiveWeapon.Unsubscribe(this, &WeaponStatusUI::SetActiveWeaponEvent_OnSetActiveWeapon);
    if (auto* e = weaponFiredEvent_.Get())
        e->OnWeaponFired.Unsubscribe(this, &WeaponStatusUI::WeaponFiredEvent_OnWeaponFired);
    if (auto* e = reloadWeaponEvent_.Get())
        e->OnReloadWeapon.Unsubscribe(this, &WeaponStatusUI::ReloadWeaponEvent_OnReloadWeapon);
    if (auto* e = weaponReloadedEvent_.Get())
        e->OnWeaponReloaded.Unsubscribe(this, &WeaponStatusUI::WeaponReloadedEvent_OnWeaponReloaded);
    // Emptied so that a later disable, after an enable that found no player, does not act on old
    // channels.
    setActiveWeaponEvent_ = nullptr;
    weaponFiredEvent_ = nullptr;
    reloadWeaponEvent_ = nullptr;
    weaponReloadedEvent_ = nullptr;
}

void WeaponStatusUI::Start() {
    // A weapon chosen before this display subscribed sent it no event, so the first drawing is
    // done by hand.
    if (Weapon* weapon = CurrentWeapon()) SetActiveWeapon(*weapon);
}

Weapon* WeaponStatusUI::CurrentWeapon() const {
    Player* p = player.Get();
    return p && p->activeWeapon ? p->activeWeapon->GetCurrentWeapon() : nullptr;
}

// --- Texts ---------------------------------------------------------------------------------------------

std::string WeaponStatusUI::WeaponNameText(const Weapon& weapon) {
    std::string name = weapon.weaponDetails ? weapon.weaponDetails->weaponName : std::string();
    // The character goes through unsigned char because toupper is undefined for negative values,
    // which bytes outside ASCII can have where char is signed.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return "(" + std::to_string(weapon.weaponListPosition) + ") " + name;
}

std::string WeaponStatusUI::AmmoText(const Weapon& weapon) {
    if (weapon.weaponDetails && weapon.weaponDetails->hasInfiniteAmmo) return "INFINITE AMMO";
    // Short enough for the string's own storage: the display rewrites it after every shot.
    char text[32];
    // Two 32-bit numbers take at most 11 characters each; with the separator and the closing zero
    // that is 26, within the 32. A weapon without details shows a capacity of 0.
    std::snprintf(text, sizeof text, "%d / %d", weapon.weaponRemainingAmmo,
                  weapon.weaponDetails ? weapon.weaponDetails->weaponAmmoCapacity : 0);
    return text;
}

float WeaponStatusUI::ReloadBarFraction(const Weapon& weapon) {
    const float reloadTime = weapon.weaponDetails ? weapon.weaponDetails->weaponReloadTime : 0.f;
    // Also keeps the division below from dividing by zero.
    if (reloadTime <= 0) return 1;
    // A timer at 0.5 s of a 2 s reload gives 0.25; a timer that runs past the reload time is held
    // at 1.
    return std::clamp(weapon.weaponReloadTimer / reloadTime, 0.f, 1.f);
}

// --- Events --------------------------------------------------------------------------------------------

void WeaponStatusUI::SetActiveWeaponEvent_OnSetActiveWeapon(SetActiveWeaponEvent& /*event*/,
                                                            const SetActiveWeaponEventArgs& args) {
    if (args.weapon) SetActiveWeapon(*args.weapon);
}

void WeaponStatusUI::WeaponFiredEvent_OnWeaponFired(WeaponFiredEvent& /*event*/,
                                                    const WeaponFiredEventArgs& args) {
    if (args.weapon) WeaponFired(*args.weapon);
}

void WeaponStatusUI::ReloadWeaponEvent_OnReloadWeapon(ReloadWeaponEvent& /*event*/,
                                                      const ReloadWeaponEventArgs& args) {
    if (args.weapon) UpdateWeaponReloadBar(*args.weapon);
}

void WeaponStatusUI::WeaponReloadedEvent_OnWeaponReloaded(WeaponReloadedEvent& /*event*/,
                                                          const WeaponReloadedEventArgs& args) {
    if (args.weapon) WeaponReloaded(*args.weapon);
}

// Redraws everything for a newly held weapon. The prompt is updated last because
// ResetWeaponReloadBar paints the bar green: for an empty clip that is not reloading,
// UpdateReloadText then turns it red again and starts the blinking.
void WeaponStatusUI::SetActiveWeapon(const Weapon& weapon) {
    UpdateActiveWeaponImage(weapon);
    UpdateActiveWeaponName(weapon);
    UpdateAmmoText(weapon);
    UpdateAmmoLoadedIcons(weapon);
    if (weapon.isWeaponReloading) {
        UpdateWeaponReloadBar(weapon);
    } else {
        ResetWeaponReloadBar();
    }
    UpdateReloadText(weapon);
}

// The name, picture and bar length do not depend on a shot. When the last round goes,
// UpdateReloadText brings up the prompt and the red bar.
void WeaponStatusUI::WeaponFired(const Weapon& weapon) {
    UpdateAmmoText(weapon);
    UpdateAmmoLoadedIcons(weapon);
    UpdateReloadText(weapon);
}

void WeaponStatusUI::WeaponReloaded(const Weapon& weapon) {
    // A reload finishing in the background, for a weapon put away, changes nothing on screen.
    if (&weapon != CurrentWeapon()) return;
    UpdateReloadText(weapon);
    UpdateAmmoText(weapon);
    UpdateAmmoLoadedIcons(weapon);
    // Comes after the prompt update, so the bar ends full and green, and the routine that was
    // moving it is stopped.
    ResetWeaponReloadBar();
}

void WeaponStatusUI::UpdateActiveWeaponImage(const Weapon& weapon) {
    if (weaponImage)
        weaponImage->sprite = weapon.weaponDetails ? weapon.weaponDetails->weaponSprite : nullptr;
}

void WeaponStatusUI::UpdateActiveWeaponName(const Weapon& weapon) {
    if (weaponNameText) weaponNameText->text = WeaponNameText(weapon);
}

void WeaponStatusUI::UpdateAmmoText(const Weapon& weapon) {
    if (ammoRemainingText) ammoRemainingText->text = AmmoText(weapon);
}

// --- Clip icons ------------------------------------------------------------------------------------------

void WeaponStatusUI::UpdateAmmoLoadedIcons(const Weapon& weapon) {
    // Hides the old column first, so a clip with fewer rounds leaves no icons over, and an empty
    // one shows none.
    ClearAmmoLoadedIcons();
    // A negative count would turn into a huge number in the size_t casts below.
    const int rounds = std::max(weapon.weaponClipRemainingAmmo, 0);
    if (rounds == 0 || !ammoHolder) return;

    GameResources* resources = GameResources::Instance();
    const Prefab* iconPrefab = resources ? resources->ammoIconPrefab : nullptr;
    // The copies only ever grow in number, up to the largest clip shown. With 6 made and 8 rounds
    // to show, two more are created, at 6 and 7 times the spacing, since the size before push_back
    // is the new icon's index.
    while (iconCopies_.size() < size_t(rounds) && iconPrefab) {
        Entity* icon = world().Instantiate(*iconPrefab, ammoHolder);
        if (!icon) break;
        if (auto* rect = icon->GetComponent<RectTransform>())
            rect->anchoredPosition = {0.f, float(iconCopies_.size()) * Settings::uiAmmoIconSpacing};
        iconCopies_.push_back(icon);
    }
    // This method runs after every shot, so the flag keeps the message to one per display.
    if (!iconPrefab && !reportedNoIconPrefab_) {
        Log::Info("No ammoIconPrefab in GameResources: the clip's rounds are not shown");
        reportedNoIconPrefab_ = true;
    }

    // There can be fewer copies than rounds, when the prefab is missing or an icon could not be
    // created.
    const size_t shown = std::min(size_t(rounds), iconCopies_.size());
    for (size_t i = 0; i < shown; ++i) {
        iconCopies_[i]->SetActive(true);
        ammoIconList.push_back(iconCopies_[i]);
    }
}

void WeaponStatusUI::ClearAmmoLoadedIcons() {
    // Only hides the icons: iconCopies_ still holds them for the next clip.
    for (Entity* icon : ammoIconList)
        icon->SetActive(false);
    ammoIconList.clear();
}

// --- Reload prompt and bar ---------------------------------------------------------------------------------

void WeaponStatusUI::UpdateReloadText(const Weapon& weapon) {
    const bool hasInfiniteClip = weapon.weaponDetails && weapon.weaponDetails->hasInfiniteClipCapacity;
    // Rounds in the clip are not enough while a reload runs: the prompt goes on until the reload
    // ends. This branch leaves the bar's colour alone; ResetWeaponReloadBar is what turns it
    // green.
    if (hasInfiniteClip || (weapon.weaponClipRemainingAmmo > 0 && !weapon.isWeaponReloading)) {
        StopBlinkingReloadText();
        return;
    }
    SetBarColorReady(false);
    // Without this, two loops would write the same text out of step. Restarting also begins again
    // with the prompt lit.
    if (blinkingReloadTextRoutine) StopRoutine(blinkingReloadTextRoutine);
    blinkingReloadTextRoutine = StartRoutine(StartBlinkingReloadTextRoutine());
}

Routine WeaponStatusUI::StartBlinkingReloadTextRoutine() {
    // Has no end of its own; it runs until its handle is stopped. One full blink takes two waits,
    // 0.6 s.
    for (;;) {
        if (reloadText) reloadText->text = kReloadPrompt;
        co_await WaitSeconds{kReloadTextBlinkSeconds};
        if (reloadText) reloadText->text.clear();
        co_await WaitSeconds{kReloadTextBlinkSeconds};
    }
}

void WeaponStatusUI::StopBlinkingReloadText() {
    if (blinkingReloadTextRoutine) StopRoutine(blinkingReloadTextRoutine);
    // An empty handle marks that nothing is running, which the checks before StopRoutine rely on.
    blinkingReloadTextRoutine = {};
    // The loop may have been stopped while the prompt was lit, so the text has to be cleared here.
    if (reloadText) reloadText->text.clear();
}

void WeaponStatusUI::UpdateWeaponReloadBar(const Weapon& weapon) {
    // A weapon with a bottomless clip has no reload to show, so neither the bar nor the prompt is
    // touched.
    if (weapon.weaponDetails && weapon.weaponDetails->hasInfiniteClipCapacity) return;
    // Ends the routine following an earlier weapon or reload, so that only one sets the bar's
    // length.
    if (reloadWeaponRoutine) StopRoutine(reloadWeaponRoutine);
    UpdateReloadText(weapon);
    // The routine keeps this pointer between frames, so the weapon must be a lasting record, not a
    // temporary.
    reloadWeaponRoutine = StartRoutine(UpdateWeaponReloadBarRoutine(&weapon));
}

Routine WeaponStatusUI::UpdateWeaponReloadBarRoutine(const Weapon* weapon) {
    SetBarColorReady(false);
    // The record lives with the player: the bar stops following it when the player goes.
    while (player.Get() && weapon->isWeaponReloading) {
        SetReloadBarScale(ReloadBarFraction(*weapon));
        co_await NextFrame{};
    }
}

void WeaponStatusUI::ResetWeaponReloadBar() {
    // Stopped before the bar is set, so the routine cannot shorten it again on a later frame.
    if (reloadWeaponRoutine) StopRoutine(reloadWeaponRoutine);
    reloadWeaponRoutine = {};
    SetBarColorReady(true);
    SetReloadBarScale(1);
}

void WeaponStatusUI::SetBarColorReady(bool isReady) {
    if (barImage) barImage->color = isReady ? kBarReady : kBarReloading;
}

void WeaponStatusUI::SetReloadBarScale(float fraction) {
    // Replaces the whole scale: a height other than 1 authored on the bar would be lost.
    if (reloadBar) reloadBar->transform().SetLocalScale({fraction, 1, 1});
}

}  // namespace mh
