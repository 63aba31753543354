#pragma once
// A weapon has just fired; the status display counts the shot.

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

class Weapon;
struct WeaponFiredEventArgs {
    Weapon* weapon = nullptr;  // the weapon that fired
};

class WeaponFiredEvent : public Component {
public:
    Event<WeaponFiredEvent&, const WeaponFiredEventArgs&> OnWeaponFired;

    void CallWeaponFiredEvent(Weapon* weapon) {
        if (auto subscribers = OnWeaponFired.Read()) {
            const WeaponFiredEventArgs args{.weapon = weapon};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
