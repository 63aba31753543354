/*
 * Runs a pooled piece from launch to switch-off. InitialiseAmmo overwrites the state an earlier
 * flight left behind; Update then counts down the charge, swaps in the flight material and spends
 * ammoRange step by step. OnTriggerEnter can end the flight sooner, going through damage, hit
 * effect and switch-off in that order. These steps share ammoDetails, which must be set before a
 * piece can fly or hit.
 */
#include "combat/Ammo.h"

#include "combat/AmmoDetailsSO.h"
#include "combat/AmmoHitEffect.h"
#include "combat/AmmoHitEffectSO.h"
#include "combat/Health.h"
#include "core/HelperUtilities.h"
#include "core/PoolManager.h"
#include "core/Settings.h"
#include "core/StaticEventHandler.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/Transform.h"

namespace mh {

void Ammo::Fields(FieldVisitor& v) {
    v("trailRenderer", trailRenderer);
}

void Ammo::OnCreate() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

float Ammo::DrawFireDirectionAngle(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                                   Vector3 weaponAimDirectionVector) {
    float spread = Random::Range(RandomStream::AI, ammoDetails.ammoSpreadMin, ammoDetails.ammoSpreadMax);
    // Maps a draw of 0 to -1 and a draw of 1 to +1: a base angle of 90 with a spread of 5 gives 85
    // or 95, never an angle in between.
    int spreadToggle = Random::Range(RandomStream::AI, 0, 2) * 2 - 1;
    // Close to its target a shooter fires along its own aim: the weapon's line swings about wildly there.
    float baseAngle =
        weaponAimDirectionVector.Magnitude() < Settings::useAimAngleDistance ? aimAngle : weaponAimAngle;
    return baseAngle + spread * float(spreadToggle);
}

void Ammo::SetFireDirection(const AmmoDetailsSO& details, float aimAngle, float weaponAimAngle,
                            Vector3 weaponAimDirectionVector) {
    // The angle is drawn once and the vector derived from it, so the flight and the sprite's
    // rotation agree. A second draw would give another spread.
    fireDirectionAngle = DrawFireDirectionAngle(details, aimAngle, weaponAimAngle, weaponAimDirectionVector);
    fireDirectionVector = HelperUtilities::GetDirectionVectorFromAngle(fireDirectionAngle);
    localFireDirection_ = LocalDirection(transform(), fireDirectionVector);
    // The sprite points along the flight.
    transform().SetRotation(fireDirectionAngle);
}

// Subtracting the transformed origin cancels the parent's position and leaves its rotation and
// scale. With an unrotated, unscaled parent at (10, 0), the direction (1, 0) becomes (-9, 0) -
// (-10, 0) = (1, 0). Without a parent, local and world space are the same.
Vector3 Ammo::LocalDirection(const Transform& transform, Vector3 worldDirection) {
    const Transform* parent = transform.parent();
    if (!parent) return worldDirection;
    return parent->InverseTransformPoint(worldDirection) - parent->InverseTransformPoint({});
}

void Ammo::InitialiseAmmo(const AmmoDetailsSO& details, float aimAngle, float weaponAimAngle, float speed,
                          Vector3 weaponAimDirectionVector, bool overrideMovement) {
    // Must come before the SetAmmoMaterial calls below, which compare against the flight material
    // of ammoDetails; a reused piece would otherwise be compared with its last shot's ammunition.
    ammoDetails = &details;
    isColliding = false;

    SetFireDirection(details, aimAngle, weaponAimAngle, weaponAimDirectionVector);

    if (spriteRenderer) spriteRenderer->sprite = details.ammoSprite;

    // With no charge time the flight material is set here and the piece moves on its first Update.
    // Otherwise isAmmoMaterialSet stays false until Update sees the charge run out.
    if (details.ammoChargeTime > 0) {
        ammoChargeTimer = details.ammoChargeTime;
        SetAmmoMaterial(details.ammoChargeMaterial);
        isAmmoMaterialSet = false;
    } else {
        ammoChargeTimer = 0;
        SetAmmoMaterial(details.ammoMaterial);
        isAmmoMaterialSet = true;
    }

    ammoSpeed = speed;
    ammoRange = details.ammoRange;
    overrideAmmoMovement = overrideMovement;

    entity().SetActive(true);

    SetTrail(details);
}

// The trail must sit on a child entity: for ammunition without a trail that entity is switched
// off, which would take the whole piece with it if they were the same.
void Ammo::SetTrail(const AmmoDetailsSO& details) {
    if (!trailRenderer) return;
    Entity& trail = trailRenderer->entity();
    // A piece recalled in flight, or reused after it expired, starts its trail afresh where it now is:
    // the points it kept would draw a streak back to where it last flew.
    trailRenderer->Clear();
    if (details.isAmmoTrail) {
        trail.SetActive(true);
        trailRenderer->emitting = true;
        trailRenderer->material = details.ammoTrailMaterial;
        trailRenderer->startWidth = details.ammoTrailStartWidth;
        trailRenderer->endWidth = details.ammoTrailEndWidth;
        trailRenderer->time = details.ammoTrailTime;
    } else {
        trailRenderer->emitting = false;
        trail.SetActive(false);
    }
}

void Ammo::SetAmmoMaterial(const Material* material) {
    // Material identity tells flight from charge, so a charge material that is the same asset as
    // the flight material gets the override too. The override is read only here; changing it does
    // not repaint a piece already flying.
    if (ammoDetails && material == ammoDetails->ammoMaterial) {
        const Material* over =
            ammoDetails->isPlayerAmmo ? playerFlightMaterialOverride : enemyFlightMaterialOverride;
        if (over) material = over;
    }
    if (spriteRenderer) spriteRenderer->SetSharedMaterial(material);
}

void Ammo::Update() {
    const float dt = Time::DeltaTime();
    // The frame that uses up the timer still returns, and movement starts on the next one. A
    // charge of 0.1 at 0.04 per frame goes 0.06, 0.02, -0.02: three frames waiting, the fourth
    // flies.
    if (ammoChargeTimer > 0) {
        ammoChargeTimer -= dt;
        return;
    }
    if (!ammoDetails) return;
    if (!isAmmoMaterialSet) {
        SetAmmoMaterial(ammoDetails->ammoMaterial);
        isAmmoMaterialSet = true;
    }
    // Stands after the material swap so that pieces of a pattern still change their look when
    // charged. They spend no range of their own and so never expire here.
    if (overrideAmmoMovement) return;

    // The direction is a unit vector, so the step's length is the speed times the frame time.
    const float distance = ammoSpeed * dt;
    Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + localFireDirection_ * distance);
    ammoRange -= distance;
    // The test is strict and follows the move, so a piece can overshoot. With range 20 and steps
    // of 5 it reaches 0 after four steps, flies a fifth and ends at 25.
    if (ammoRange < 0) {
        if (ammoDetails->isPlayerAmmo) StaticEventHandler::CallMultiplierEvent(false);
        DisableAmmo();
    }
}

void Ammo::OnTriggerEnter(Collider2D& collision) {
    if (isColliding || !ammoDetails) return;
    Health* health = Health::Of(collision);
    // Triggers that cannot be hurt (a pickup, a chest's reach) are flown through; anything solid stops
    // the piece.
    if (!health && collision.isTrigger) return;
    DealDamage(health);
    ShowHitEffect();
    DisableAmmo();
}

// Null means a solid surface was struck. The caller has already checked ammoDetails, which is used
// here without a test.
void Ammo::DealDamage(Health* health) {
    bool isEnemyHit = false;
    if (health) {
        // Set before the damage is dealt, so a further contact cannot make this piece hurt a
        // second thing. The next launch clears it.
        isColliding = true;
        health->TakeDamage(ammoDetails->ammoDamage);
        // An enemy counts as hit even when it ignores the damage (immune after an earlier hit).
        isEnemyHit = health->enemy != nullptr;
    }
    if (ammoDetails->isPlayerAmmo) StaticEventHandler::CallMultiplierEvent(isEnemyHit);
}

void Ammo::ShowHitEffect() {
    const AmmoHitEffectSO* hitEffect = ammoDetails->ammoHitEffect;
    if (!hitEffect || !hitEffect->ammoHitEffectPrefab) return;
    PoolManager* pool = PoolManager::Instance();
    if (!pool) return;
    Component* pooled = pool->ReuseComponent(hitEffect->ammoHitEffectPrefab, transform().position(), 0);
    // Gives null both for an empty pool result and for a template whose component is of another
    // type; either way the hit just shows no effect.
    auto* effect = dynamic_cast<mh::AmmoHitEffect*>(pooled);
    if (!effect) return;
    // The settings go in before the entity is switched on, because switching on starts the
    // emitter.
    effect->SetHitEffect(*hitEffect);
    effect->entity().SetActive(true);
}

void Ammo::DisableAmmo() {
    entity().SetActive(false);
}

}  // namespace mh
