#pragma once
// One piece of ammunition in flight, a pooled entity. Launched, it waits out its ammunition's charge time
// at the muzzle (drawn with the charge material), then flies straight along its fire direction until it
// has covered the ammunition's range or touches something, and is switched off, back to the pool.
//
// A touch on something with Health (on the collider's entity or an ancestor: an enemy's body or the gun
// in its hand) deals the ammunition's damage; a solid collider without Health (a wall, a closed door) only
// stops the piece; a trigger without Health (a pickup, a chest) is flown through. A player's piece tells
// the score multiplier about every hit (up for an enemy, down for anything else) and about a piece that
// expires in flight (down). A piece recalled by the pool for a new shot reports nothing.
//
// Template: Rigidbody2D (kinematic) and a trigger collider on the player's or the enemies' ammunition
// layer, a SpriteRenderer, this component, and a child whose TrailRenderer draws the trail.

#include "combat/IFireable.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Collider2D;
class Health;
class Material;
class SpriteRenderer;
class TrailRenderer;
class Transform;
struct AmmoDetailsSO;

class Ammo : public Component, public IFireable {
public:
    // Authored: the trail, on a child entity.
    TrailRenderer* trailRenderer = nullptr;
    // Units still to fly.
    float ammoRange = 0;
    float ammoSpeed = 0;
    Vector3 fireDirectionVector;
    float fireDirectionAngle = 0;
    SpriteRenderer* spriteRenderer = nullptr;
    const AmmoDetailsSO* ammoDetails = nullptr;
    float ammoChargeTimer = 0;
    bool isAmmoMaterialSet = false;
    // A piece of a pattern: the pattern moves it.
    bool overrideAmmoMovement = false;
    // The piece has damaged something; later contacts are ignored.
    bool isColliding = false;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(Collider2D& collision) override;

    void InitialiseAmmo(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                        float ammoSpeed, Vector3 weaponAimDirectionVector,
                        bool overrideAmmoMovement = false) override;
    Entity& GetGameObject() override { return entity(); }
    // Sets the drawer's material; the flight material gives way to the override of the shot's owner when
    // one is set (the outlined shots of the player's setting).
    void SetAmmoMaterial(const Material* material);
    static inline const Material* playerFlightMaterialOverride = nullptr;
    static inline const Material* enemyFlightMaterialOverride = nullptr;

    // The direction a piece or pattern flies: the aim angle when the weapon's aim vector is shorter than
    // Settings::useAimAngleDistance, the weapon's otherwise, turned by a spread drawn from the ammunition's
    // range to one side or the other. Draws the spread and then the side.
    static float DrawFireDirectionAngle(const AmmoDetailsSO& ammoDetails, float aimAngle,
                                        float weaponAimAngle, Vector3 weaponAimDirectionVector);

    // The fire direction in the parent's space (the pool's anchor), so a frame's move is one addition.
    static Vector3 LocalDirection(const Transform& transform, Vector3 worldDirection);

private:
    void SetFireDirection(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                          Vector3 weaponAimDirectionVector);
    void SetTrail(const AmmoDetailsSO& ammoDetails);
    void DealDamage(Health* health);
    void ShowHitEffect();
    void DisableAmmo();

    Vector3 localFireDirection_;
};

}  // namespace mh
