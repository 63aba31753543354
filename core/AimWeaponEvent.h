#pragma once
// Where the entity aims this frame: the weapon turns and the animator picks the matching pose.

#include "core/AimDirection.h"
#include "core/Event.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

struct AimWeaponEventArgs {
    AimDirection aimDirection = AimDirection::Right;
    float aimAngle = 0;                // degrees from the entity to the aim point
    float weaponAimAngle = 0;          // degrees from the weapon's pivot to the aim point
    Vector3 weaponAimDirectionVector;  // from the weapon's pivot to the aim point
};

class AimWeaponEvent : public Component {
public:
    Event<AimWeaponEvent&, const AimWeaponEventArgs&> OnWeaponAim;

    void CallAimWeaponEvent(AimDirection aimDirection, float aimAngle, float weaponAimAngle,
                            Vector3 weaponAimDirectionVector) {
        if (auto subscribers = OnWeaponAim.Read()) {
            const AimWeaponEventArgs args{.aimDirection = aimDirection,
                                          .aimAngle = aimAngle,
                                          .weaponAimAngle = weaponAimAngle,
                                          .weaponAimDirectionVector = weaponAimDirectionVector};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
