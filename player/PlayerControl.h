#pragma once
// Turns the user's input into requests on the player's own channels: movement (walk, idle, roll), aim
// and fire, weapon choice, reload and use. It never moves or fires anything itself.
//
// Every device feeds the same two sticks and the same buttons:
//   movement stick  InputState's "move" (the on-screen stick, the gamepad's left stick, scripts); while it
//                   is centred, W A S D or the arrow keys
//   look stick      InputState's "look" (FixedLook, the gamepad's right stick); while it is centred, the
//                   primary mouse button held away from the interface points it at the pointer
//   buttons         roll: secondary mouse button or Space; use: E; reload: R; weapons: the wheel, the digit
//                   keys (0 is weapon 10) and Minus (current weapon to the front); the gamepad's named
//                   buttons ("roll", "use", "reload", "nextWeapon", "previousWeapon") and the on-screen
//                   buttons (through PressAction) press the same; the gamepad's "fire" held fires along
//                   the aim held
// Held off centre, the look stick aims (beyond 0.4 on either axis) and fires (any non-zero value).
//
// The roll cooldown counts down every frame, so a roll can follow the last one once its cooldown has
// passed. The switching, reload and use handlers run every frame after the movement and weapon input. A
// roll ends at a collision that stands in its way; touching a wall the roll moves away from or along does
// not end it, so the player can roll out from a wall it leans against.

#include <cstdint>
#include <string>

#include "core/AimDirection.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace mh {

class FixedLook;
class OnScreenStick;
class Player;
struct MovementDetailsSO;

// What an on-screen or gamepad button asks of the control.
enum class PlayerControlAction : uint8_t { Roll, Use, Reload, NextWeapon, PreviousWeapon, WeaponToFront };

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
    // Wheel, digit keys and Minus, and the weapon buttons pressed this frame.
    void SwitchWeaponInput();
    // A button press for the next frame's input (on-screen and gamepad buttons).
    void PressAction(PlayerControlAction action);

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
    void TrackMouseLook();
    void StopPlayerRollRoutine();
    void StopPlayerRollRoutineOnCollision(const Collision2D& collision);
    Routine PlayerRollRoutine(Vector3 direction);
    // Pressed this frame on the screen or on a gamepad.
    bool ActionPressed(PlayerControlAction action) const;

    // Buttons pressed since the last frame, and the ones this frame acts on.
    uint32_t pendingActions_ = 0;
    uint32_t frameActions_ = 0;
    // The direction of the roll in progress (length at most 1).
    Vector2 rollDirection_{};
    // The InputState sticks the scene's on-screen sticks write, taken when they are found.
    std::string moveStickName_ = "move";
    std::string lookStickName_ = "look";
    // The primary mouse button went down away from the interface, so holding it aims.
    bool mouseLooking_ = false;
};

}  // namespace mh
