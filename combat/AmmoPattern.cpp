/*
 * Launches and carries a group of pieces as one body. InitialiseAmmo aims the pattern and
 * relaunches its pieces with their own movement turned off; Update then waits out the charge,
 * moves, turns and spends the range.
 */
#include "combat/AmmoPattern.h"

#include "combat/Ammo.h"
#include "combat/AmmoDetailsSO.h"
#include "core/HelperUtilities.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"

namespace mh {

void AmmoPattern::Fields(FieldVisitor& v) {
    v("ammoArray", ammoArray);
}

void AmmoPattern::InitialiseAmmo(const AmmoDetailsSO& details, float aimAngle, float weaponAimAngle,
                                 float speed, Vector3 weaponAimDirectionVector,
                                 bool /*overrideAmmoMovement*/) {
    ammoDetails = &details;
    ammoSpeed = speed;

    // The pattern keeps its own rotation: it only spins, the pieces point along the flight.
    fireDirectionAngle =
        Ammo::DrawFireDirectionAngle(details, aimAngle, weaponAimAngle, weaponAimDirectionVector);
    fireDirectionVector = HelperUtilities::GetDirectionVectorFromAngle(fireDirectionAngle);
    localFireDirection_ = Ammo::LocalDirection(transform(), fireDirectionVector);

    ammoRange = details.ammoRange;

    entity().SetActive(true);

    // Pieces switched off by earlier hits come back; the pattern moves them all.
    for (Ammo* ammo : ammoArray)
        if (ammo)
            ammo->InitialiseAmmo(details, aimAngle, weaponAimAngle, speed, weaponAimDirectionVector, true);

    // The pieces time the same charge themselves, so they change material as the pattern sets off.
    ammoChargeTimer = details.ammoChargeTime > 0 ? details.ammoChargeTime : 0;
}

void AmmoPattern::Update() {
    const float dt = Time::DeltaTime();
    if (ammoChargeTimer > 0) {
        ammoChargeTimer -= dt;
        return;
    }
    const float distance = ammoSpeed * dt;
    Transform& t = transform();
    // The step is taken in the parent's space, so the pattern's own turning does not bend its
    // path.
    t.SetLocalPosition(t.localPosition() + localFireDirection_ * distance);
    if (ammoDetails) t.SetLocalRotation(t.localRotation() + ammoDetails->ammoRotationSpeed * dt);
    ammoRange -= distance;
    if (ammoRange < 0) entity().SetActive(false);
}

}  // namespace mh
