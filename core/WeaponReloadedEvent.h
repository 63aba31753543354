#pragma once
// A weapon has finished reloading.

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

class Weapon;
struct WeaponReloadedEventArgs {
    Weapon* weapon = nullptr;  // the weapon that finished reloading
};

class WeaponReloadedEvent : public Component {
public:
    Event<WeaponReloadedEvent&, const WeaponReloadedEventArgs&> OnWeaponReloaded;

    void CallWeaponReloadedEvent(Weapon* weapon) {
        if (auto subscribers = OnWeaponReloaded.Read()) {
            const WeaponReloadedEventArgs args{.weapon = weapon};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
