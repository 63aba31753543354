/*
 * Translates four event channels into boolean animator parameters, which fall into three groups:
 * moving or idle, the aim direction and the roll direction. OnEnable finds the channels and
 * subscribes, and each handler first clears the groups its request replaces and then raises the
 * flags it needs. The flags persist in the animator between requests, so a handler that skips a
 * group leaves that part of the pose as the last request set it.
 */
#include "player/AnimatePlayer.h"

#include "core/AimWeaponEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/Settings.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "player/Player.h"

namespace mh {

void AnimatePlayer::OnCreate() {
    player = GetComponent<Player>();
}

// Each channel is resolved and tested on its own, so an entity that lacks one still animates from
// the others. The lookup runs at every enabling and so picks up references the Player has gathered
// since the last one.
void AnimatePlayer::OnEnable() {
    // The player's own references when it has gathered them; the entity's otherwise (same components).
    movementByVelocityEvent_ = player && player->movementByVelocityEvent
                                   ? player->movementByVelocityEvent
                                   : GetComponent<MovementByVelocityEvent>();
    movementToPositionEvent_ = player && player->movementToPositionEvent
                                   ? player->movementToPositionEvent
                                   : GetComponent<MovementToPositionEvent>();
    idleEvent_ = player && player->idleEvent ? player->idleEvent : GetComponent<IdleEvent>();
    aimWeaponEvent_ =
        player && player->aimWeaponEvent ? player->aimWeaponEvent : GetComponent<AimWeaponEvent>();

    if (movementByVelocityEvent_)
        movementByVelocityEvent_->OnMovementByVelocity.Subscribe(
            this, &AnimatePlayer::MovementByVelocityEvent_OnMovementByVelocity);
    if (movementToPositionEvent_)
        movementToPositionEvent_->OnMovementToPosition.Subscribe(
            this, &AnimatePlayer::MovementToPositionEvent_OnMovementToPosition);
    if (idleEvent_) idleEvent_->OnIdle.Subscribe(this, &AnimatePlayer::IdleEvent_OnIdle);
    if (aimWeaponEvent_)
        aimWeaponEvent_->OnWeaponAim.Subscribe(this, &AnimatePlayer::AimWeaponEvent_OnWeaponAim);
}

// Mirrors OnEnable: the same four handlers are removed under the same null tests. A channel added
// there needs its counterpart here.
void AnimatePlayer::OnDisable() {
    if (movementByVelocityEvent_)
        movementByVelocityEvent_->OnMovementByVelocity.Unsubscribe(
            this, &AnimatePlayer::MovementByVelocityEvent_OnMovementByVelocity);
    if (movementToPositionEvent_)
        movementToPositionEvent_->OnMovementToPosition.Unsubscribe(
            this, &AnimatePlayer::MovementToPositionEvent_OnMovementToPosition);
    if (idleEvent_) idleEvent_->OnIdle.Unsubscribe(this, &AnimatePlayer::IdleEvent_OnIdle);
    if (aimWeaponEvent_)
        aimWeaponEvent_->OnWeaponAim.Unsubscribe(this, &AnimatePlayer::AimWeaponEvent_OnWeaponAim);
}

// The parameter writes all pass through here, so the handlers need no checks of their own: without
// a Player or an animator the write is dropped. The animator is read at each call, so it may be
// assigned after this component was enabled.
void AnimatePlayer::SetBool(int id, bool value) {
    if (player && player->animator) player->animator->SetBool(id, value);
}

// Walking ends a roll pose but leaves the aim flags alone, so the character keeps facing its aim
// while it moves. isMoving and isIdle are written as a pair to keep them opposite.
void AnimatePlayer::MovementByVelocityEvent_OnMovementByVelocity(MovementByVelocityEvent& /*event*/,
                                                                 const MovementByVelocityArgs& /*args*/) {
    InitializeRollAnimationParameters();
    SetBool(Settings::isMoving, true);
    SetBool(Settings::isIdle, false);
}

// Clears both pose groups before the roll direction is chosen, so a roll replaces the aim pose.
// isMoving and isIdle keep their values.
void AnimatePlayer::MovementToPositionEvent_OnMovementToPosition(MovementToPositionEvent& /*event*/,
                                                                 const MovementToPositionArgs& args) {
    InitializeAimAnimationParameters();
    InitializeRollAnimationParameters();
    SetMovementToPositionAnimationParameters(args);
}

// The counterpart of the walking handler: the same pair with opposite values, and again the aim
// flags stay as they are.
void AnimatePlayer::IdleEvent_OnIdle(IdleEvent& /*event*/) {
    InitializeRollAnimationParameters();
    SetBool(Settings::isMoving, false);
    SetBool(Settings::isIdle, true);
}

// The aim and roll groups are both cleared before one aim flag is raised, so an aim request also
// ends a roll pose.
void AnimatePlayer::AimWeaponEvent_OnWeaponAim(AimWeaponEvent& /*event*/, const AimWeaponEventArgs& args) {
    InitializeAimAnimationParameters();
    InitializeRollAnimationParameters();
    SetAimWeaponAnimationParameters(args.aimDirection);
}

// Has to run before an aim flag is raised: going from Up to Right without it would leave aimUp and
// aimRight both true. A flag added to SetAimWeaponAnimationParameters must be cleared here too.
void AnimatePlayer::InitializeAimAnimationParameters() {
    SetBool(Settings::aimUp, false);
    SetBool(Settings::aimUpRight, false);
    SetBool(Settings::aimUpLeft, false);
    SetBool(Settings::aimRight, false);
    SetBool(Settings::aimLeft, false);
    SetBool(Settings::aimDown, false);
}

// Rolls have four directions and no diagonals, unlike the six aim flags.
void AnimatePlayer::InitializeRollAnimationParameters() {
    SetBool(Settings::rollUp, false);
    SetBool(Settings::rollRight, false);
    SetBool(Settings::rollLeft, false);
    SetBool(Settings::rollDown, false);
}

// Relies on the caller having cleared the roll flags, since it only raises one. A direction of
// (0.1, 0.9) sets rollRight, (0, -1) sets rollDown, and (0, 0) sets none.
void AnimatePlayer::SetMovementToPositionAnimationParameters(const MovementToPositionArgs& args) {
    // Only the player's roll has a pose of its own; an enemy's path step just clears the others.
    if (!args.isRolling) return;
    // Any sideways part picks left or right, even for a mostly vertical roll.
    if (args.moveDirection.x > 0) {
        SetBool(Settings::rollRight, true);
    } else if (args.moveDirection.x < 0) {
        SetBool(Settings::rollLeft, true);
    } else if (args.moveDirection.y > 0) {
        SetBool(Settings::rollUp, true);
    } else if (args.moveDirection.y < 0) {
        SetBool(Settings::rollDown, true);
    }
}

// Raises one flag and clears none, so the caller clears the group first.
void AnimatePlayer::SetAimWeaponAnimationParameters(AimDirection aimDirection) {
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
