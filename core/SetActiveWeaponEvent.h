#pragma once
// A request to put a weapon in hand.

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

class Weapon;
struct SetActiveWeaponEventArgs {
    Weapon* weapon = nullptr;  // the weapon to make active
};

class SetActiveWeaponEvent : public Component {
public:
    Event<SetActiveWeaponEvent&, const SetActiveWeaponEventArgs&> OnSetActiveWeapon;

    void CallSetActiveWeaponEvent(Weapon* weapon) {
        if (auto subscribers = OnSetActiveWeapon.Read()) {
            const SetActiveWeaponEventArgs args{.weapon = weapon};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
