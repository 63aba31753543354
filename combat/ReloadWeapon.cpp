#include "combat/ReloadWeapon.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundEffectManager.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/WeaponReloadedEvent.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"

namespace mh {

void ReloadWeapon::OnCreate() {
    reloadWeaponEvent = GetComponent<ReloadWeaponEvent>();
    weaponReloadedEvent = GetComponent<WeaponReloadedEvent>();
    setActiveWeaponEvent = GetComponent<SetActiveWeaponEvent>();
}

void ReloadWeapon::OnEnable() {
    if (reloadWeaponEvent)
        reloadWeaponEvent->OnReloadWeapon.Subscribe(this, &ReloadWeapon::ReloadWeaponEvent_OnReloadWeapon);
    if (setActiveWeaponEvent)
        setActiveWeaponEvent->OnSetActiveWeapon.Subscribe(
            this, &ReloadWeapon::SetActiveWeaponEvent_OnSetActiveWeapon);
}

void ReloadWeapon::OnDisable() {
    if (reloadWeaponEvent)
        reloadWeaponEvent->OnReloadWeapon.Unsubscribe(this, &ReloadWeapon::ReloadWeaponEvent_OnReloadWeapon);
    if (setActiveWeaponEvent)
        setActiveWeaponEvent->OnSetActiveWeapon.Unsubscribe(
            this, &ReloadWeapon::SetActiveWeaponEvent_OnSetActiveWeapon);
}

int ReloadWeapon::TopUpAmount(int weaponAmmoCapacity, int topUpAmmoPercent) {
    // nearbyint rounds in the current mode, which is to the nearest with ties to even; round would carry
    // every half upwards.
    return int(std::nearbyint(float(weaponAmmoCapacity * topUpAmmoPercent) / 100.f));
}

void ReloadWeapon::ReloadWeaponEvent_OnReloadWeapon(ReloadWeaponEvent& /*event*/,
                                                    const ReloadWeaponEventArgs& args) {
    StartReloadWeapon(args.weapon, args.topUpAmmoPercent);
}

void ReloadWeapon::SetActiveWeaponEvent_OnSetActiveWeapon(SetActiveWeaponEvent& /*event*/,
                                                          const SetActiveWeaponEventArgs& args) {
    // A reload interrupted by another one resumes, with the time it had left; one still running in the
    // background just carries on.
    if (args.weapon && args.weapon->isWeaponReloading) StartReloadWeapon(args.weapon, 0);
}

void ReloadWeapon::StartReloadWeapon(Weapon* weapon, int topUpAmmoPercent) {
    if (reloadWeaponRoutine) StopRoutine(reloadWeaponRoutine);
    if (!weapon || !weapon->weaponDetails) return;
    reloadWeaponRoutine = StartRoutine(ReloadWeaponRoutine(weapon, topUpAmmoPercent));
}

Routine ReloadWeapon::ReloadWeaponRoutine(Weapon* weapon, int topUpAmmoPercent) {
    const WeaponDetailsSO& details = *weapon->weaponDetails;
    if (details.weaponReloadingSoundEffect)
        if (SoundEffectManager* sounds = SoundEffectManager::Instance())
            sounds->PlaySoundEffect(details.weaponReloadingSoundEffect);

    weapon->isWeaponReloading = true;

    // Not reset first: a resumed reload only needs the time it had left. A reload time of 0 completes at
    // once, inside the request.
    while (weapon->weaponReloadTimer < details.weaponReloadTime) {
        weapon->weaponReloadTimer += Time::DeltaTime();
        co_await NextFrame{};
    }

    if (topUpAmmoPercent != 0) {
        const int increase = TopUpAmount(details.weaponAmmoCapacity, topUpAmmoPercent);
        weapon->weaponRemainingAmmo =
            std::min(weapon->weaponRemainingAmmo + increase, details.weaponAmmoCapacity);
    }

    // The reserve already counts the clip's rounds, so refilling the clip takes nothing from it.
    if (details.hasInfiniteAmmo || weapon->weaponRemainingAmmo >= details.weaponClipAmmoCapacity) {
        weapon->weaponClipRemainingAmmo = details.weaponClipAmmoCapacity;
    } else {
        weapon->weaponClipRemainingAmmo = weapon->weaponRemainingAmmo;
    }

    weapon->weaponReloadTimer = 0;
    weapon->isWeaponReloading = false;

    if (weaponReloadedEvent) weaponReloadedEvent->CallWeaponReloadedEvent(weapon);
}

}  // namespace mh
