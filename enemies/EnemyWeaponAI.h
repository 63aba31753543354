#pragma once
// Makes an enemy shoot at the player in bursts. It alternates a pause and a burst, each of a length drawn
// from the enemy's details. Through a burst it aims at the player every frame (the aim event turns the
// weapon and picks the aim pose) and asks to fire whenever the player is within the range of the weapon's
// ammunition, measured from the enemy, and, when the enemy needs it, in its line of sight: a ray from the
// shoot point that reaches the player before anything else on layerMask. Rate, ammunition and reloads are
// the firing component's.
//
// It aims at the player's body, the centre of the player's circle collider (which sits at the feet, below
// the sprite's pivot), so that shots and the line of sight meet what a shot can hit; a player without one
// is aimed at its position.
//
// It goes on aiming while the enemy materializes but asks to fire only once the enemy has appeared.
//
// layerMask is authored as a list of layer names: "layerMask": ["Player", "Collision"].

#include "platform/physics/Physics2D.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class AimWeaponEvent;
class CircleCollider2D;
class Enemy;
class Entity;
class FireWeaponEvent;
class Player;
struct EnemyDetailsSO;

class EnemyWeaponAI : public Component {
public:
    // Authored: what the line-of-sight ray can hit.
    LayerMask layerMask{0};
    // Authored: where shots leave and the ray starts (the enemy's own position when empty).
    Entity* weaponShootPosition = nullptr;
    Enemy* enemy = nullptr;
    // Copied from the enemy before the first frame.
    const EnemyDetailsSO* enemyDetails = nullptr;
    // Seconds left in the pause; below 0 during a burst.
    float firingIntervalTimer = 0;
    // Seconds left in the burst.
    float firingDurationTimer = 0;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void Update() override;

    // A pause and a burst length, drawn from the details' ranges, both ends included.
    float WeaponShootInterval() const;
    float WeaponShootDuration() const;

    // The ray from the shoot point along weaponDirection, at most enemyAmmoRange long, meets the player
    // (or something the player holds) before anything else.
    bool IsPlayerInLineOfSight(Vector3 weaponDirection, float enemyAmmoRange) const;

    // Where the enemy aims at that player.
    Vector3 PlayerTargetPosition(Player& player);

private:
    void FireWeapon();
    Vector3 ShootPosition() const;

    AimWeaponEvent* aimWeaponEvent_ = nullptr;
    FireWeaponEvent* fireWeaponEvent_ = nullptr;
    // The player last aimed at and its body, looked up once.
    Weak<Player> targetPlayer_;
    Weak<CircleCollider2D> targetBody_;
};

}  // namespace mh
