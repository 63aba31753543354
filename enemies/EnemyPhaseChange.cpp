/*
 * Turns falling health into a single switch of weapon, speed and sound. While enabled, the
 * component listens to the health event of its own entity, and the handler lets through the first
 * non-fatal change at or below the threshold. The switch then goes through the Enemy to its
 * weapon, movement and animator. Nothing here clears the phase flag, so later healing does not
 * undo the switch.
 */
#include "enemies/EnemyPhaseChange.h"

#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "combat/WeaponDetailsSO.h"
#include "core/HealthEvent.h"
#include "core/Settings.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovementAI.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void EnemyPhaseChange::Fields(FieldVisitor& v) {
    v("phaseHealthFraction", phaseHealthFraction);
    v("phaseWeapon", phaseWeapon);
    v("phaseMoveSpeedMultiplier", phaseMoveSpeedMultiplier);
    v("phaseSoundEffect", phaseSoundEffect);
    if (phaseHealthFraction < 0 || phaseHealthFraction > 1)
        v.ReportError("phaseHealthFraction", "must lie in 0 … 1");
    if (phaseMoveSpeedMultiplier < 0) v.ReportError("phaseMoveSpeedMultiplier", "must be 0 or more");
}

void EnemyPhaseChange::OnCreate() {
    enemy_ = GetComponent<Enemy>();
    healthEvent_ = GetComponent<HealthEvent>();
}

void EnemyPhaseChange::OnEnable() {
    if (healthEvent_)
        healthEvent_->OnHealthChanged.Subscribe(this, &EnemyPhaseChange::HealthEvent_OnHealthChanged);
}

void EnemyPhaseChange::OnDisable() {
    if (healthEvent_)
        healthEvent_->OnHealthChanged.Unsubscribe(this, &EnemyPhaseChange::HealthEvent_OnHealthChanged);
}

void EnemyPhaseChange::HealthEvent_OnHealthChanged(HealthEvent& /*healthEvent*/,
                                                   const HealthEventArgs& args) {
    // A fatal hit ends the fight instead.
    if (isInSecondPhase_ || args.healthAmount <= 0 || args.healthPercent > phaseHealthFraction) return;
    // With a phaseHealthFraction of 0.5, a healthPercent of 0.6 has returned above, while exactly
    // 0.5 gets here.
    EnterSecondPhase();
}

void EnemyPhaseChange::EnterSecondPhase() {
    // Set first, so a health change raised during the switch cannot enter again and multiply the
    // speed twice.
    isInSecondPhase_ = true;
    if (!enemy_) return;
    if (phaseWeapon) enemy_->SetEnemyWeapon(phaseWeapon);
    if (EnemyMovementAI* movement = enemy_->enemyMovementAI) {
        // Scales the speed this enemy already has: 4 with a multiplier of 1.5 becomes 6. The
        // animator speed below is derived from the result, so it has to come second.
        movement->moveSpeed *= phaseMoveSpeedMultiplier;
        if (enemy_->animator)
            enemy_->animator->speed = movement->moveSpeed / Settings::baseSpeedForEnemyAnimations;
    }
    if (phaseSoundEffect)
        if (SoundEffectManager* sounds = SoundEffectManager::Instance())
            sounds->PlaySoundEffect(phaseSoundEffect);
}

}  // namespace mh
