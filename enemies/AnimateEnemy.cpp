/*
 * Handlers subscribed while the component is enabled turn the enemy's movement, idle and aim
 * events into animator flags. Moving and idle are written as an opposite pair, while an aim event
 * clears the six aim flags and then sets one. The two groups never touch each other, so an enemy
 * can walk and aim at once.
 */
#include "enemies/AnimateEnemy.h"

#include "core/AimWeaponEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/Settings.h"
#include "enemies/Enemy.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"

namespace mh {

void AnimateEnemy::OnCreate() {
    enemy = GetComponent<Enemy>();
}

void AnimateEnemy::OnEnable() {
    if (!enemy) return;
    // Enemy fills these pointers in its own OnCreate; read in this component's OnCreate, they
    // could still be null.
    movementToPositionEvent_ = enemy->movementToPositionEvent;
    idleEvent_ = enemy->idleEvent;
    aimWeaponEvent_ = enemy->aimWeaponEvent;
    if (movementToPositionEvent_)
        movementToPositionEvent_->OnMovementToPosition.Subscribe(
            this, &AnimateEnemy::MovementToPositionEvent_OnMovementToPosition);
    if (idleEvent_) idleEvent_->OnIdle.Subscribe(this, &AnimateEnemy::IdleEvent_OnIdle);
    if (aimWeaponEvent_)
        aimWeaponEvent_->OnWeaponAim.Subscribe(this, &AnimateEnemy::AimWeaponEvent_OnWeaponAim);
}

void AnimateEnemy::OnDisable() {
    if (movementToPositionEvent_)
        movementToPositionEvent_->OnMovementToPosition.Unsubscribe(
            this, &AnimateEnemy::MovementToPositionEvent_OnMovementToPosition);
    if (idleEvent_) idleEvent_->OnIdle.Unsubscribe(this, &AnimateEnemy::IdleEvent_OnIdle);
    if (aimWeaponEvent_)
        aimWeaponEvent_->OnWeaponAim.Unsubscribe(this, &AnimateEnemy::AimWeaponEvent_OnWeaponAim);
    // Forgotten once unsubscribed, so a repeated OnDisable does nothing and the next OnEnable
    // reads the enemy's pointers afresh.
    movementToPositionEvent_ = nullptr;
    idleEvent_ = nullptr;
    aimWeaponEvent_ = nullptr;
}

void AnimateEnemy::SetBool(int id, bool value) {
    if (enemy && enemy->animator) enemy->animator->SetBool(id, value);
}

void AnimateEnemy::MovementToPositionEvent_OnMovementToPosition(MovementToPositionEvent& /*event*/,
                                                                const MovementToPositionArgs& /*args*/) {
    // The old flag falls before the new one rises, so the animator is not left with both true
    // between the two calls.
    SetBool(Settings::isIdle, false);
    SetBool(Settings::isMoving, true);
}

void AnimateEnemy::IdleEvent_OnIdle(IdleEvent& /*event*/) {
    SetBool(Settings::isMoving, false);
    SetBool(Settings::isIdle, true);
}

void AnimateEnemy::AimWeaponEvent_OnWeaponAim(AimWeaponEvent& /*event*/, const AimWeaponEventArgs& args) {
    // The previous aim is not remembered, so all six flags are cleared. Going from Up to Left
    // without this would leave aimUp and aimLeft both true.
    InitializeAimAnimationParameters();
    SetAimWeaponAnimationParameters(args.aimDirection);
}

void AnimateEnemy::InitializeAimAnimationParameters() {
    SetBool(Settings::aimUp, false);
    SetBool(Settings::aimUpRight, false);
    SetBool(Settings::aimUpLeft, false);
    SetBool(Settings::aimRight, false);
    SetBool(Settings::aimLeft, false);
    SetBool(Settings::aimDown, false);
}

void AnimateEnemy::SetAimWeaponAnimationParameters(AimDirection aimDirection) {
    // There is no default case: a value outside these six leaves every aim flag false, as the
    // clearing left them.
    switch (aimDirection) {
        case AimDirection::Up:
            SetBool(Settings::aimUp, true);
            break;
        case AimDirection::UpRight:
            SetBool(Settings::aimUpRight, true);
            break;
        case AimDirection::UpLeft:
            SetBool(Settings::aimUpLeft, true);
            break;
        case AimDirection::Right:
            SetBool(Settings::aimRight, true);
            break;
        case AimDirection::Left:
            SetBool(Settings::aimLeft, true);
            break;
        case AimDirection::Down:
            SetBool(Settings::aimDown, true);
            break;
    }
}

}  // namespace mh
