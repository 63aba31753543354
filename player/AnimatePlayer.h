#pragma once
// Chooses the player's animation from its requests: walking or idle from the movement channels, the
// roll pose from a rolling move-to-position step, the aim pose from the aim channel. It only sets the
// animator's boolean parameters; the character's controller maps them to clips.

#include "platform/runtime/Component.h"

namespace mh {

class AimWeaponEvent;
class IdleEvent;
class MovementByVelocityEvent;
class MovementToPositionEvent;
class Player;
enum class AimDirection;
struct AimWeaponEventArgs;
struct MovementByVelocityArgs;
struct MovementToPositionArgs;

class AnimatePlayer : public Component {
public:
    Player* player = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MovementByVelocityEvent_OnMovementByVelocity(MovementByVelocityEvent& event,
                                                      const MovementByVelocityArgs& args);
    void MovementToPositionEvent_OnMovementToPosition(MovementToPositionEvent& event,
                                                      const MovementToPositionArgs& args);
    void IdleEvent_OnIdle(IdleEvent& event);
    void AimWeaponEvent_OnWeaponAim(AimWeaponEvent& event, const AimWeaponEventArgs& args);

    void InitializeAimAnimationParameters();
    void InitializeRollAnimationParameters();
    void SetAimWeaponAnimationParameters(AimDirection aimDirection);
    void SetMovementToPositionAnimationParameters(const MovementToPositionArgs& args);
    void SetBool(int id, bool value);

    // The channels as they were when subscribing, so unsubscribing reaches the same ones.
    MovementByVelocityEvent* movementByVelocityEvent_ = nullptr;
    MovementToPositionEvent* movementToPositionEvent_ = nullptr;
    IdleEvent* idleEvent_ = nullptr;
    AimWeaponEvent* aimWeaponEvent_ = nullptr;
};

}  // namespace mh
