#pragma once
// A request to reload a weapon, or to top up its ammunition from a pickup.

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

class Weapon;
struct ReloadWeaponEventArgs {
    Weapon* weapon = nullptr;
    // 0 for an ordinary reload; otherwise the percentage of the weapon's ammunition capacity to add.
    int topUpAmmoPercent = 0;
};

class ReloadWeaponEvent : public Component {
public:
    Event<ReloadWeaponEvent&, const ReloadWeaponEventArgs&> OnReloadWeapon;

    void CallReloadWeaponEvent(Weapon* weapon, int topUpAmmoPercent) {
        if (auto subscribers = OnReloadWeapon.Read()) {
            const ReloadWeaponEventArgs args{.weapon = weapon, .topUpAmmoPercent = topUpAmmoPercent};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
