#pragma once
// Turns the user's input into requests on the player's own channels: movement (walk, idle, roll), aim
// and fire, weapon choice, reload and use. It never moves or fires anything itself.
//
// It reads actions only (Input.h), which every device writes through the bindings asset:
//   "move"          the movement stick (the on-screen stick, W A S D and the arrows, a pad's left stick)
//   "look"          the look stick (FixedLook, a pad's right stick): held off centre it aims (beyond 0.4
//                   on either axis) and fires (any non-zero value)
//   the pointer     once the mouse has moved, aim follows the pointer (until a look stick is used)
//   "fire"          fires along the aim held (the left mouse button, a pad's right trigger); a mouse press
//                   that lands on the interface belongs to the interface and does not fire
//   "roll", "use", "reload", "nextWeapon", "previousWeapon", "weapon1" … "weapon10", "weaponToFront"
//
// The roll cooldown counts down every frame, so a roll can follow the last one once its cooldown has
// passed. The switching, reload and use handlers run every frame after the movement and weapon input. A
// roll ends at a collision that stands in its way; touching a wall the roll moves away from or along does
// not end it, so the player can roll out from a wall it leans against.

#include <cstdint>
#include <string>

#include "core/AimDirection.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace mh {

class FixedLook;
class OnScreenStick;
class Player;
struct MovementDetailsSO;

class PlayerControl : public Component {
public:
    // The scene's sticks, for the names of the InputState sticks they write.
    OnScreenStick* joystick = nullptr;
    FixedLook* joylook = nullptr;
    // Last look-stick vector past the aim threshold, and the weapon direction taken with it.
    Vector3 pf;
    Vector3 wf;
    const MovementDetailsSO* movementDetails = nullptr;
    Player* player = nullptr;
    // A fire request was raised in the previous frame.
    bool leftMouseDownPreviousFrame = false;
    // Weapon number (1-based place in the player's list) last selected here.
    int currentWeaponIndex = 1;
    float moveSpeed = 0;
    RoutineHandle playerRollRoutine;
    // A roll may start only while this is 0 or less.
    float playerRollCooldownTimer = 0;
    bool isPlayerMovementDisabled = false;
    // Read by Health to ignore damage while rolling.
    bool isPlayerRolling = false;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision2D& collision) override;
    void OnCollisionStay(const Collision2D& collision) override;

    void EnablePlayer();
    // Stops the player at once (an idle request) and ignores input until enabled again.
    void DisablePlayer();
    // The weapon actions pressed this frame: next and previous (the wheel), weapon1 … weapon10 (the
    // digit keys, 0 being weapon 10) and weaponToFront (Minus).
    void SwitchWeaponInput();

    // Weapon selection, 1-based; numbers outside the list are ignored.
    void SetWeaponByIndex(int weaponIndex);
    void NextWeapon();
    void PreviousWeapon();
    void SetCurrentWeaponToFirstInTheList();

    // The stick values as this frame reads them, every device merged.
    Vector2 MoveStick() const;
    Vector2 LookStick() const;

private:
    void FindSticks();
    void SetStartingWeapon();
    void MovementInput();
    void WeaponInput();
    void AimWeaponInput(Vector3& weaponDirection, float& weaponAngleDegrees, float& playerAngleDegrees,
                        AimDirection& playerAimDirection);
    void FireWeaponInput(Vector3 weaponDirection, float weaponAngleDegrees, float playerAngleDegrees,
                         AimDirection playerAimDirection);
    void ReloadWeaponInput();
    void UseItemInput();
    void PlayerRollCooldownTimer();
    void TrackMouseFire();
    void StopPlayerRollRoutine();
    void StopPlayerRollRoutineOnCollision(const Collision2D& collision);
    Routine PlayerRollRoutine(Vector3 direction);
    // No solid collider but the player's own would overlap its body standing there.
    bool BodyFitsAt(Vector2 position) const;
    // Fire is held on some device (a mouse press on the interface aside).
    bool FireHeld() const;
    // The direction of the roll in progress (length at most 1).
    Vector2 rollDirection_{};
    // The InputState sticks the scene's on-screen sticks write, taken when they are found.
    std::string moveStickName_ = "move";
    std::string lookStickName_ = "look";
    // The primary mouse button went down on the interface, so holding it does not fire.
    bool mousePressOnInterface_ = false;
};

}  // namespace mh
