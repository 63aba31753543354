#pragma once
// A request to fire (or to keep the trigger released) this frame, with the aim it fires along.

#include "core/AimDirection.h"
#include "core/Event.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

struct FireWeaponEventArgs {
    bool fire = false;
    bool firePreviousFrame = false;  // firing was asked for in the previous frame too
    AimDirection aimDirection = AimDirection::Right;
    float aimAngle = 0;
    float weaponAimAngle = 0;
    Vector3 weaponAimDirectionVector;
};

class FireWeaponEvent : public Component {
public:
    Event<FireWeaponEvent&, const FireWeaponEventArgs&> OnFireWeapon;

    void CallFireWeaponEvent(bool fire, bool firePreviousFrame, AimDirection aimDirection, float aimAngle,
                             float weaponAimAngle, Vector3 weaponAimDirectionVector) {
        if (auto subscribers = OnFireWeapon.Read()) {
            const FireWeaponEventArgs args{.fire = fire,
                                           .firePreviousFrame = firePreviousFrame,
                                           .aimDirection = aimDirection,
                                           .aimAngle = aimAngle,
                                           .weaponAimAngle = weaponAimAngle,
                                           .weaponAimDirectionVector = weaponAimDirectionVector};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
