#pragma once
// The player's weapon in hand at the bottom of the game screen: its picture, its number and name, the
// ammunition left, one icon per round left in the clip (a column rising from ammoHolder, one icon every
// Settings::uiAmmoIconSpacing units), a reload bar that fills over a reload (green when ready, red when a
// reload is due or running) and a "RELOAD" prompt that blinks every 0.3 s while the clip is empty or the
// weapon reloads. It follows the player's weapon events and only reads the Weapon records.
//
// The icons are copies of GameResources' ammoIconPrefab, made the first time a clip needs them and then
// shown and hidden, so a shot costs the display no new entity.
//
// The reload component of the player must handle a reload request before this display does, so that the
// weapon is already reloading when the bar starts; the player exists (with its components subscribed)
// before the interface is enabled, which gives that order.

#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Entity;
class Image;
class Player;
class ReloadWeaponEvent;
class SetActiveWeaponEvent;
class Text;
class Weapon;
class WeaponFiredEvent;
class WeaponReloadedEvent;
struct ReloadWeaponEventArgs;
struct SetActiveWeaponEventArgs;
struct WeaponFiredEventArgs;
struct WeaponReloadedEventArgs;

class WeaponStatusUI : public Component {
public:
    static constexpr const char* kReloadPrompt = "RELOAD";
    static constexpr float kReloadTextBlinkSeconds = 0.3f;

    // Authored references to the display's elements.
    Image* weaponImage = nullptr;
    Entity* ammoHolder = nullptr;
    Text* reloadText = nullptr;
    Text* ammoRemainingText = nullptr;
    Text* weaponNameText = nullptr;
    // Scaled horizontally (about its pivot) by the reload progress.
    Entity* reloadBar = nullptr;
    Image* barImage = nullptr;

    // From the game manager when created.
    Weak<Player> player;
    // The icons shown now, lowest first.
    std::vector<Entity*> ammoIconList;
    RoutineHandle reloadWeaponRoutine;
    RoutineHandle blinkingReloadTextRoutine;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // "(2) SHOTGUN": the place in the player's list, then the name in capitals.
    static std::string WeaponNameText(const Weapon& weapon);
    // "40 / 100", or "INFINITE AMMO".
    static std::string AmmoText(const Weapon& weapon);
    // The reload bar's share: reload time so far over the weapon's reload time, 0 … 1; full for a weapon
    // that reloads in no time.
    static float ReloadBarFraction(const Weapon& weapon);

private:
    void SetActiveWeaponEvent_OnSetActiveWeapon(SetActiveWeaponEvent& event,
                                                const SetActiveWeaponEventArgs& args);
    void WeaponFiredEvent_OnWeaponFired(WeaponFiredEvent& event, const WeaponFiredEventArgs& args);
    void ReloadWeaponEvent_OnReloadWeapon(ReloadWeaponEvent& event, const ReloadWeaponEventArgs& args);
    void WeaponReloadedEvent_OnWeaponReloaded(WeaponReloadedEvent& event,
                                              const WeaponReloadedEventArgs& args);

    void SetActiveWeapon(const Weapon& weapon);
    void WeaponFired(const Weapon& weapon);
    void WeaponReloaded(const Weapon& weapon);
    void UpdateActiveWeaponImage(const Weapon& weapon);
    void UpdateActiveWeaponName(const Weapon& weapon);
    void UpdateAmmoText(const Weapon& weapon);
    void UpdateAmmoLoadedIcons(const Weapon& weapon);
    void ClearAmmoLoadedIcons();
    void UpdateReloadText(const Weapon& weapon);
    void StopBlinkingReloadText();
    void UpdateWeaponReloadBar(const Weapon& weapon);
    void ResetWeaponReloadBar();
    void SetBarColorReady(bool isReady);
    void SetReloadBarScale(float fraction);
    Routine UpdateWeaponReloadBarRoutine(const Weapon* weapon);
    Routine StartBlinkingReloadTextRoutine();
    Weapon* CurrentWeapon() const;

    // The channels subscribed to, kept so the subscriptions can end after the player has gone.
    Weak<SetActiveWeaponEvent> setActiveWeaponEvent_;
    Weak<WeaponFiredEvent> weaponFiredEvent_;
    Weak<ReloadWeaponEvent> reloadWeaponEvent_;
    Weak<WeaponReloadedEvent> weaponReloadedEvent_;
    // Every icon made so far, lowest first; the first ammoIconList.size() are shown.
    std::vector<Entity*> iconCopies_;
    bool reportedNoIconPrefab_ = false;
};

}  // namespace mh
