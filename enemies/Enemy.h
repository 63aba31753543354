#pragma once
// The hub of every enemy entity. The spawner creates the entity from an EnemyDetailsSO's enemyPrefab and
// calls EnemyInitialization in the same frame, before the entity's first frame: the kind of enemy, the
// path-rebuild frame slot, the starting health of the level being played, the weapon, the animation speed,
// and the materialize effect, during which the enemy has no colliders, does not move and does not fire
// (its weapon AI goes on aiming). A fatal health change becomes the entity's destroyed event, carrying
// the starting health as the points the kill scores; it is raised once, however many fatal hits land.
//
// The template carries the components listed below (every one may be absent: the enemy then does without
// it), a DestroyedEvent, an EnemyWeaponAI and an AnimateEnemy.

#include <vector>

#include "combat/Health.h"
#include "combat/Weapon.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class AimWeaponEvent;
class Animator;
class CircleCollider2D;
class DestroyedEvent;
class EnemyMovementAI;
class FireWeapon;
class FireWeaponEvent;
class HealthEvent;
class IdleEvent;
class MaterializeEffect;
class MovementToPositionEvent;
class PolygonCollider2D;
class SetActiveWeaponEvent;
class SpriteRenderer;
struct DungeonLevelSO;
struct EnemyDetailsSO;
struct HealthEventArgs;

class Enemy : public Component, public IHealthEnemy {
public:
    const EnemyDetailsSO* enemyDetails = nullptr;
    HealthEvent* healthEvent = nullptr;
    Health* health = nullptr;
    AimWeaponEvent* aimWeaponEvent = nullptr;
    FireWeaponEvent* fireWeaponEvent = nullptr;
    FireWeapon* fireWeapon = nullptr;
    SetActiveWeaponEvent* setActiveWeaponEvent = nullptr;
    EnemyMovementAI* enemyMovementAI = nullptr;
    MovementToPositionEvent* movementToPositionEvent = nullptr;
    IdleEvent* idleEvent = nullptr;
    MaterializeEffect* materializeEffect = nullptr;
    CircleCollider2D* circleCollider = nullptr;
    PolygonCollider2D* polygonCollider = nullptr;
    // Every sprite drawer of the entity and its descendants, as they were when it was created.
    std::vector<SpriteRenderer*> spriteDrawerArray;
    Animator* animator = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called once by whoever created the entity, in the same frame. enemySpawnNumber is the 1-based count
    // of enemies spawned in the room so far, this one included.
    void EnemyInitialization(const EnemyDetailsSO* enemyDetails, int enemySpawnNumber,
                             const DungeonLevelSO* dungeonLevel);

    const EnemyDetailsSO* GetEnemyDetails() const override { return enemyDetails; }
    // Between EnemyInitialization and the end of the materialize effect.
    bool IsMaterializing() const { return isMaterializing_; }
    // The destroyed event has been raised.
    bool IsDestroyed() const { return isDestroyed_; }
    // The enemy's own weapon record (meaningful only when its details name a weapon).
    Weapon& EnemyWeapon() { return weapon_; }

    // Puts the weapon of that kind in the enemy's hand, full; the boss's second phase does this too.
    void SetEnemyWeapon(const WeaponDetailsSO* weaponDetails);

private:
    void SetEnemyMovementUpdateFrame(int enemySpawnNumber);
    void SetEnemyStartingHealth(const DungeonLevelSO* dungeonLevel);
    void SetEnemyStartingWeapon();
    void SetEnemyAnimationSpeed();
    Routine MaterializeEnemy();
    void EnemyEnable(bool isEnabled);
    void HealthEvent_OnHealthLost(HealthEvent& healthEvent, const HealthEventArgs& healthEventArgs);
    void EnemyDestroyed();

    DestroyedEvent* destroyedEvent_ = nullptr;
    Weapon weapon_;
    RoutineHandle materializeRoutine_;
    bool isMaterializing_ = false;
    bool isDestroyed_ = false;
};

}  // namespace mh
