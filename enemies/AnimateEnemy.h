#pragma once
// Chooses an enemy's animation from its requests: walking while it steps along its path, standing when it
// idles, and the pose of its aim. It only sets the animator's boolean parameters ("isMoving", "isIdle" and
// one of the six aims); each enemy's controller maps them to its clips.

#include "platform/runtime/Component.h"

namespace mh {

class AimWeaponEvent;
class Enemy;
class IdleEvent;
class MovementToPositionEvent;
enum class AimDirection;
struct AimWeaponEventArgs;
struct MovementToPositionArgs;

class AnimateEnemy : public Component {
public:
    Enemy* enemy = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MovementToPositionEvent_OnMovementToPosition(MovementToPositionEvent& event,
                                                      const MovementToPositionArgs& args);
    void IdleEvent_OnIdle(IdleEvent& event);
    void AimWeaponEvent_OnWeaponAim(AimWeaponEvent& event, const AimWeaponEventArgs& args);

    void InitializeAimAnimationParameters();
    void SetAimWeaponAnimationParameters(AimDirection aimDirection);
    void SetBool(int id, bool value);

    // The channels as they were when subscribing, so unsubscribing reaches the same ones.
    MovementToPositionEvent* movementToPositionEvent_ = nullptr;
    IdleEvent* idleEvent_ = nullptr;
    AimWeaponEvent* aimWeaponEvent_ = nullptr;
};

}  // namespace mh
