/*
 * Gathers the components of an enemy's entity, sets them up from its details and turns fatal
 * damage into a single destroyed event. EnemyInitialization stores the details first because the
 * later steps read them, and ends by starting the routine that holds back colliders, movement and
 * fire until the effect has played. After that the enemy reacts to health events while it is
 * enabled, and to weapon changes asked for through SetEnemyWeapon. isMaterializing_ and the
 * routine's handle together tell OnEnable whether an interrupted effect has to be completed by
 * hand.
 */
#include "enemies/Enemy.h"

#include "audio/SoundEffectManager.h"
#include "combat/FireWeapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/AimWeaponEvent.h"
#include "core/DestroyedEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/HealthEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/Settings.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemyMovementAI.h"
#include "items/MaterializeEffect.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {

void Enemy::OnCreate() {
    healthEvent = GetComponent<HealthEvent>();
    health = GetComponent<Health>();
    aimWeaponEvent = GetComponent<AimWeaponEvent>();
    fireWeaponEvent = GetComponent<FireWeaponEvent>();
    fireWeapon = GetComponent<FireWeapon>();
    setActiveWeaponEvent = GetComponent<SetActiveWeaponEvent>();
    enemyMovementAI = GetComponent<EnemyMovementAI>();
    movementToPositionEvent = GetComponent<MovementToPositionEvent>();
    idleEvent = GetComponent<IdleEvent>();
    materializeEffect = GetComponent<MaterializeEffect>();
    circleCollider = GetComponent<CircleCollider2D>();
    polygonCollider = GetComponent<PolygonCollider2D>();
    // Gathered once: a drawer added later takes no part in the materialize effect or in the
    // material reset of OnEnable.
    spriteDrawerArray = entity().GetComponentsInChildren<SpriteRenderer>(true);
    animator = GetComponent<Animator>();
    destroyedEvent_ = GetComponent<DestroyedEvent>();
}

void Enemy::OnEnable() {
    if (healthEvent) healthEvent->OnHealthChanged.Subscribe(this, &Enemy::HealthEvent_OnHealthLost);
    // Switching the entity off stops the materialize routine wherever it was, which would leave the enemy
    // without colliders, movement or fire for good: back on, it appears at once instead.
    if (isMaterializing_ && !world().scheduler().IsRunning(materializeRoutine_)) {
        if (enemyDetails)
            for (SpriteRenderer* spriteDrawer : spriteDrawerArray)
                spriteDrawer->SetSharedMaterial(enemyDetails->enemyStandardMaterial);
        EnemyEnable(true);
        isMaterializing_ = false;
    }
}

void Enemy::OnDisable() {
    if (healthEvent) healthEvent->OnHealthChanged.Unsubscribe(this, &Enemy::HealthEvent_OnHealthLost);
}

void Enemy::EnemyInitialization(const EnemyDetailsSO* details, int enemySpawnNumber,
                                const DungeonLevelSO* dungeonLevel) {
    enemyDetails = details;
    SetEnemyMovementUpdateFrame(enemySpawnNumber);
    SetEnemyStartingHealth(dungeonLevel);
    SetEnemyStartingWeapon();
    SetEnemyAnimationSpeed();
    materializeRoutine_ = StartRoutine(MaterializeEnemy());
}

void Enemy::SetEnemyMovementUpdateFrame(int enemySpawnNumber) {
    if (!enemyMovementAI) return;
    // A non-negative slot even for a spawn number below 0.
    const int frames = Settings::targetFrameRateToSpreadPathfindingOver;
    // The slot must lie between 0 and frames - 1, because EnemyMovementAI compares it with a frame
    // count taken modulo the same setting. In C++ % keeps the sign of the left side: with 60
    // frames, -1 gives -1, then 59, and the last % leaves 59; 61 gives 1, then 61, then 1.
    enemyMovementAI->SetUpdateFrameNumber(((enemySpawnNumber % frames) + frames) % frames);
}

void Enemy::SetEnemyStartingHealth(const DungeonLevelSO* dungeonLevel) {
    // Without details the fallback is the same default that GetStartingHealth returns for a level
    // it does not list.
    const int amount =
        enemyDetails ? enemyDetails->GetStartingHealth(dungeonLevel) : Settings::defaultEnemyHealth;
    if (health) health->SetStartingHealth(amount);
}

void Enemy::SetEnemyStartingWeapon() {
    if (enemyDetails && enemyDetails->enemyWeapon) SetEnemyWeapon(enemyDetails->enemyWeapon);
}

void Enemy::SetEnemyWeapon(const WeaponDetailsSO* weaponDetails) {
    if (!weaponDetails) return;
    // One record for the enemy's whole life: the weapon in hand holds its address.
    weapon_ = Weapon::Create(*weaponDetails);
    // Raised after the record has been overwritten. The address is the same for every weapon, so
    // the pointer alone would not show that the weapon changed.
    if (setActiveWeaponEvent) setActiveWeaponEvent->CallSetActiveWeaponEvent(&weapon_);
}

void Enemy::SetEnemyAnimationSpeed() {
    // EnemyMovementAI sets moveSpeed in its OnCreate, so this has to run after that. A move speed
    // of 3 against a base of 2 plays the animations at 1.5 times their speed.
    if (animator && enemyMovementAI)
        animator->speed = enemyMovementAI->moveSpeed / Settings::baseSpeedForEnemyAnimations;
}

Routine Enemy::MaterializeEnemy() {
    // The flag falls only after everything is switched on again. A routine stopped during the wait
    // therefore leaves it true, which is what OnEnable looks for.
    isMaterializing_ = true;
    EnemyEnable(false);
    if (enemyDetails)
        co_await MaterializeEffect::MaterializeRoutine(
            enemyDetails->enemyMaterializeShader, enemyDetails->enemyMaterializeColor,
            enemyDetails->enemyMaterializeTime, spriteDrawerArray, enemyDetails->enemyStandardMaterial);
    EnemyEnable(true);
    isMaterializing_ = false;
}

// Works on single components, not on the entity, since switching the entity off would stop the
// materialize routine that calls this.
void Enemy::EnemyEnable(bool isEnabled) {
    if (circleCollider) circleCollider->SetEnabled(isEnabled);
    if (polygonCollider) polygonCollider->SetEnabled(isEnabled);
    if (enemyMovementAI) enemyMovementAI->SetEnabled(isEnabled);
    if (fireWeapon) fireWeapon->SetEnabled(isEnabled);
}

void Enemy::HealthEvent_OnHealthLost(HealthEvent& /*healthEvent*/, const HealthEventArgs& healthEventArgs) {
    // Damage may take health below 0, so negative amounts count as fatal too; a change that leaves
    // health above 0 is ignored.
    if (healthEventArgs.healthAmount <= 0) EnemyDestroyed();
}

void Enemy::EnemyDestroyed() {
    // Two fatal hits in one physics step would otherwise score the kill twice and count two enemies gone.
    if (isDestroyed_) return;
    // Set before the event goes out, so a listener that causes another fatal health change comes
    // back to the return above.
    isDestroyed_ = true;
    if (enemyDetails && enemyDetails->enemyDeathSoundEffect)
        if (SoundEffectManager* sounds = SoundEffectManager::Instance())
            sounds->PlaySoundEffect(enemyDetails->enemyDeathSoundEffect);
    if (destroyedEvent_) destroyedEvent_->CallDestroyedEvent(false, health ? health->GetStartingHealth() : 0);
}

}  // namespace mh
