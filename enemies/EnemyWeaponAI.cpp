/*
 * Decides when an enemy fires and at what. Two timers alternate between a pause and a burst, and
 * on each frame of a burst the enemy aims at the player and then checks range, line of sight and
 * materializing before it asks for a shot. Aiming and firing go out as events on the same entity,
 * so this class moves no weapon and creates no ammo itself. The timings come from the enemy's
 * details, while the range comes from the ammo of the weapon in hand.
 */
#include "enemies/EnemyWeaponAI.h"

#include <string>
#include <vector>

#include "combat/AmmoDetailsSO.h"
#include "combat/WeaponDetailsSO.h"
#include "core/AimWeaponEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/HelperUtilities.h"
#include "core/Settings.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "flow/GameManager.h"
#include "platform/physics/Layers.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "player/Player.h"

namespace mh {

void EnemyWeaponAI::Fields(FieldVisitor& v) {
    // The mask is rebuilt only when the field is present; otherwise the current one stays.
    if (v.Has("layerMask")) {
        std::vector<std::string> names;
        v("layerMask", names);
        LayerMask mask{0};
        for (const std::string& name : names) {
            const int layer = Layers::NameToLayer(name);
            if (layer < 0) {
                v.ReportError("layerMask", "no physics layer is named \"" + name + "\"");
                continue;
            }
            // Each layer sets one bit: layers 3 and 8 give 8 + 256 = 264. An unknown name is
            // reported and skipped, and the others still count.
            mask.bits |= 1u << unsigned(layer);
        }
        layerMask = mask;
    }
    v("weaponShootPosition", weaponShootPosition);
}

void EnemyWeaponAI::OnCreate() {
    enemy = GetComponent<Enemy>();
    aimWeaponEvent_ = GetComponent<AimWeaponEvent>();
    fireWeaponEvent_ = GetComponent<FireWeaponEvent>();
}

void EnemyWeaponAI::Start() {
    // Read here and not in OnCreate, because the spawner hands the details to the Enemy only after
    // the entity has been instantiated.
    enemyDetails = enemy ? enemy->enemyDetails : nullptr;
    firingIntervalTimer = WeaponShootInterval();
    firingDurationTimer = WeaponShootDuration();
}

float EnemyWeaponAI::WeaponShootInterval() const {
    if (!enemyDetails) return 0;
    return Random::Range(RandomStream::AI, enemyDetails->firingIntervalMin, enemyDetails->firingIntervalMax);
}

float EnemyWeaponAI::WeaponShootDuration() const {
    if (!enemyDetails) return 0;
    return Random::Range(RandomStream::AI, enemyDetails->firingDurationMin, enemyDetails->firingDurationMax);
}

void EnemyWeaponAI::Update() {
    if (!enemyDetails) return;
    firingIntervalTimer -= Time::DeltaTime();
    // Pausing.
    if (!(firingIntervalTimer < 0)) return;
    // The pause timer stays below 0 during the burst, which keeps this branch reachable. With a
    // duration of 0.05 and frames of 0.02 the timer goes 0.03, 0.01, -0.01: three firing frames,
    // and the fourth draws new times. A duration of 0 still gives one firing frame.
    if (firingDurationTimer >= 0) {
        firingDurationTimer -= Time::DeltaTime();
        FireWeapon();
    } else {
        // The burst has run out: the next pause and burst; nothing fires on this frame.
        firingIntervalTimer = WeaponShootInterval();
        firingDurationTimer = WeaponShootDuration();
    }
}

Vector3 EnemyWeaponAI::ShootPosition() const {
    return weaponShootPosition ? weaponShootPosition->transform().position() : transform().position();
}

// Relies on Update having checked enemyDetails. Two directions are needed: the one from the
// enemy's position turns the body, the one from the shoot position turns the weapon.
void EnemyWeaponAI::FireWeapon() {
    GameManager* gameManager = GameManager::Instance();
    Player* player = gameManager ? gameManager->GetPlayer() : nullptr;
    if (!player) return;
    const Vector3 playerPosition = PlayerTargetPosition(*player);

    const Vector3 playerDirectionVector = playerPosition - transform().position();
    const Vector3 weaponDirection = playerPosition - ShootPosition();
    const float weaponAngleDegrees = HelperUtilities::GetAngleFromVector(weaponDirection);
    const float enemyAngleDegrees = HelperUtilities::GetAngleFromVector(playerDirectionVector);
    const AimDirection enemyAimDirection = HelperUtilities::GetAimDirection(enemyAngleDegrees);

    // Sent before the checks below, so during a burst the enemy keeps aiming at a player it cannot
    // shoot.
    if (aimWeaponEvent_)
        aimWeaponEvent_->CallAimWeaponEvent(enemyAimDirection, enemyAngleDegrees, weaponAngleDegrees,
                                            weaponDirection);

    // The weapon in the enemy's hand: the one its details name, or what a later phase put there.
    const WeaponDetailsSO* weapon = enemy ? enemy->EnemyWeapon().weaponDetails : nullptr;
    // Past this line enemy is known to be non-null, since the weapon was read from it.
    if (!weapon || !weapon->weaponCurrentAmmo) return;
    const float enemyAmmoRange = weapon->weaponCurrentAmmo->ammoRange;

    // Range is measured from the enemy's own position, while the sight ray starts at the shoot
    // position.
    if (playerDirectionVector.xy().Magnitude() > enemyAmmoRange) return;
    if (enemyDetails->firingLineOfSightRequired && !IsPlayerInLineOfSight(weaponDirection, enemyAmmoRange))
        return;
    // Nothing fires before the enemy has appeared, whatever state its firing component is in.
    if (enemy->IsMaterializing()) return;

    if (fireWeaponEvent_)
        fireWeaponEvent_->CallFireWeaponEvent(true, true, enemyAimDirection, enemyAngleDegrees,
                                              weaponAngleDegrees, weaponDirection);
}

// Aims at the centre of the player's circle collider: bounds starting at x 2 with width 1 give
// 2.5. Without such a collider the player's position is used. The collider is looked up again only
// when the player object changes.
Vector3 EnemyWeaponAI::PlayerTargetPosition(Player& player) {
    if (targetPlayer_.Get() != &player) {
        targetPlayer_ = &player;
        targetBody_ = player.GetComponent<CircleCollider2D>();
    }
    Vector3 position = player.GetPlayerPosition();
    if (CircleCollider2D* body = targetBody_.Get()) {
        const Rect bounds = body->bounds();
        position.x = bounds.x + bounds.width * 0.5f;
        position.y = bounds.y + bounds.height * 0.5f;
    }
    return position;
}

bool EnemyWeaponAI::IsPlayerInLineOfSight(Vector3 weaponDirection, float enemyAmmoRange) const {
    const Vector2 direction = weaponDirection.xy().Normalized();
    // A shoot position exactly on the target gives no direction to cast in, which counts as no
    // line of sight.
    if (direction.SqrMagnitude() == 0) return false;
    // Only this one hit is judged, so an obstacle on a masked layer in front of the player blocks
    // the shot.
    const RaycastHit2D hit = Physics2D::Raycast(ShootPosition().xy(), direction, enemyAmmoRange, layerMask);
    if (!hit) return false;
    // The gun in the player's hand is the player too: a shot that reaches it hurts the player.
    for (const Entity* e = &hit.collider->entity(); e; e = e->parent())
        if (e->CompareTag(Settings::playerTag)) return true;
    return false;
}

}  // namespace mh
