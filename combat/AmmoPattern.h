#pragma once
// A pattern of ammunition: a pooled entity whose child pieces (Ammo) fly together as one, the pattern
// carrying them along its fire direction while it turns about its own centre, so the pieces circle it.
// Each piece deals its own damage and is switched off by its own hit while the rest fly on; the pattern is
// switched off when it has covered the ammunition's range (which moves no multiplier), and every piece
// comes back on the next time the pattern is launched.
//
// Template: a kinematic Rigidbody2D on the ammunition layer, this component, and the pieces as children
// (each an Ammo with its trigger collider and sprite) listed in ammoArray.

#include <vector>

#include "combat/IFireable.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Ammo;
struct AmmoDetailsSO;

class AmmoPattern : public Component, public IFireable {
public:
    // Authored: the pieces, children of this entity.
    std::vector<Ammo*> ammoArray;
    float ammoRange = 0;
    float ammoSpeed = 0;
    Vector3 fireDirectionVector;
    float fireDirectionAngle = 0;
    const AmmoDetailsSO* ammoDetails = nullptr;
    float ammoChargeTimer = 0;

    void Fields(FieldVisitor& v) override;
    void Update() override;

    void InitialiseAmmo(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                        float ammoSpeed, Vector3 weaponAimDirectionVector,
                        bool overrideAmmoMovement = false) override;
    Entity& GetGameObject() override { return entity(); }

private:
    Vector3 localFireDirection_;
};

}  // namespace mh
