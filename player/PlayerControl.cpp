#include "player/PlayerControl.h"

#include <vector>

#include "combat/ActiveWeapon.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/AimWeaponEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/HelperUtilities.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/Settings.h"
#include "platform/Animator.h"
#include "platform/Entity.h"
#include "platform/FieldVisitor.h"
#include "platform/Input.h"
#include "platform/Physics2D.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "player/FixedLook.h"
#include "player/IUseable.h"
#include "player/MovementDetailsSO.h"
#include "player/Player.h"
#include "player/PlayerDetailsSO.h"

namespace mh {

namespace {
// Below this a vector counts as zero, and two vectors closer than this count as equal.
constexpr float kEpsilonSquared = 9.99999944e-11f;
constexpr float kDiagonalFactor = 0.7f;
constexpr double kAimThreshold = 0.4;
constexpr float kRollArrivalDistance = 0.2f;
constexpr float kUseItemRadius = 2;

bool Differs(Vector3 a, Vector3 b) {
    return (a - b).SqrMagnitude() >= kEpsilonSquared;
}

// Compared at double precision, so a stick at 0.4f (a little above 0.4) counts.
bool PassesAimThreshold(Vector2 stick) {
    double x = stick.x, y = stick.y;
    return x >= kAimThreshold || y >= kAimThreshold || x <= -kAimThreshold || y <= -kAimThreshold;
}

float KeyAxis(std::initializer_list<Key> negative, std::initializer_list<Key> positive) {
    float value = 0;
    for (Key k : negative)
        if (Input::GetKey(k)) {
            value -= 1;
            break;
        }
    for (Key k : positive)
        if (Input::GetKey(k)) {
            value += 1;
            break;
        }
    return value;
}
}  // namespace

void PlayerControl::Fields(FieldVisitor& v) {
    v("movementDetails", movementDetails);
}

void PlayerControl::OnCreate() {
    player = GetComponent<Player>();
    FindSticks();
    moveSpeed = movementDetails ? movementDetails->GetMoveSpeed() : 0.f;
}

void PlayerControl::FindSticks() {
    // Searched among entities not yet enabled too: the player is made while the scene is being created.
    if (!joystick) {
        for (OnScreenStick* stick : world().FindObjectsOfType<OnScreenStick>(true))
            if (!dynamic_cast<FixedLook*>(stick)) {
                joystick = stick;
                break;
            }
    }
    if (!joylook) joylook = world().FindObjectOfType<FixedLook>(true);
    // Only the names are kept: the sticks belong to the scene's interface, which may go first.
    if (joystick) moveStickName_ = joystick->stickName;
    if (joylook) lookStickName_ = joylook->stickName;
}

void PlayerControl::Start() {
    FindSticks();
    SetStartingWeapon();
    if (player && player->animator)
        player->animator->speed = moveSpeed / Settings::baseSpeedForPlayerAnimations;
}

void PlayerControl::SetStartingWeapon() {
    if (!player || !player->playerDetails) return;
    int index = 1;
    for (Weapon* weapon : player->weaponList) {
        if (weapon->weaponDetails == player->playerDetails->startingWeapon) {
            SetWeaponByIndex(index);
            return;
        }
        ++index;
    }
}

bool PlayerControl::ActionPressed(PlayerControlAction action) const {
    // The gamepad's names for the same buttons, in the order of PlayerControlAction.
    static constexpr std::string_view kButtonNames[] = {
        "roll", "use", "reload", "nextWeapon", "previousWeapon", "weaponToFront"};
    return ((frameActions_ >> uint8_t(action)) & 1u) || Input::GetButtonDown(kButtonNames[uint8_t(action)]);
}

void PlayerControl::PressAction(PlayerControlAction action) {
    pendingActions_ |= 1u << uint8_t(action);
}

void PlayerControl::Update() {
    // Counted down whatever else happens this frame: without it no second roll could ever start.
    PlayerRollCooldownTimer();
    frameActions_ = pendingActions_;
    pendingActions_ = 0;
    TrackMouseLook();
    if (isPlayerMovementDisabled || isPlayerRolling) return;
    MovementInput();
    WeaponInput();
    SwitchWeaponInput();
    ReloadWeaponInput();
    UseItemInput();
}

void PlayerControl::EnablePlayer() {
    isPlayerMovementDisabled = false;
}

void PlayerControl::DisablePlayer() {
    isPlayerMovementDisabled = true;
    if (player && player->idleEvent) player->idleEvent->CallIdleEvent();
}

// --- Sticks ------------------------------------------------------------------------------------------------

void PlayerControl::TrackMouseLook() {
    if (!Input::GetMouseButton(0)) {
        mouseLooking_ = false;
    } else if (Input::GetMouseButtonDown(0)) {
        // A press on a control belongs to the control; a finger also reaches the game as the mouse, and
        // fingers have the on-screen sticks.
        mouseLooking_ =
            Input::touchCount() == 0 && !Canvas::IsPointerOverInterface(world(), Input::mousePosition());
    }
}

Vector2 PlayerControl::MoveStick() const {
    Vector2 stick = Input::Stick(moveStickName_);
    if (stick.SqrMagnitude() > 0) return stick;
    return {KeyAxis({Key::A, Key::Left}, {Key::D, Key::Right}),
            KeyAxis({Key::S, Key::Down}, {Key::W, Key::Up})};
}

Vector2 PlayerControl::LookStick() const {
    Vector2 stick = Input::Stick(lookStickName_);
    if (stick.SqrMagnitude() > 0 || !mouseLooking_) return stick;
    // Full deflection towards the pointer: it aims and fires.
    Vector3 toPointer = HelperUtilities::GetMouseWorldPosition() - transform().position();
    toPointer.z = 0;
    return toPointer.Normalized().xy();
}

// --- Movement ----------------------------------------------------------------------------------------------

void PlayerControl::MovementInput() {
    Vector2 direction = MoveStick();
    bool rightMouseButtonDown = Input::GetMouseButtonDown(1) || Input::GetKeyDown(Key::Space) ||
                                ActionPressed(PlayerControlAction::Roll);
    if (direction.x != 0 && direction.y != 0) direction *= kDiagonalFactor;

    if (direction.SqrMagnitude() < kEpsilonSquared) {
        if (player && player->idleEvent) player->idleEvent->CallIdleEvent();
        return;
    }
    if (!rightMouseButtonDown) {
        if (player && player->movementByVelocityEvent)
            player->movementByVelocityEvent->CallMovementByVelocityEvent(direction, moveSpeed);
    } else if (playerRollCooldownTimer <= 0) {
        StopPlayerRollRoutine();
        rollDirection_ = direction;
        playerRollRoutine = StartRoutine(PlayerRollRoutine(Vector3(direction)));
    }
}

Routine PlayerControl::PlayerRollRoutine(Vector3 direction) {
    isPlayerRolling = true;
    const float rollDistance = movementDetails ? movementDetails->rollDistance : 0.f;
    const float rollSpeed = movementDetails ? movementDetails->rollSpeed : 0.f;
    Vector3 targetPosition = transform().position() + direction * rollDistance;
    while (Vector3::Distance(transform().position(), targetPosition) > kRollArrivalDistance) {
        if (player && player->movementToPositionEvent)
            player->movementToPositionEvent->CallMovementToPositionEvent(
                targetPosition, transform().position(), rollSpeed, direction.xy(), true);
        co_await NextPhysicsStep{};
    }
    isPlayerRolling = false;
    playerRollCooldownTimer = movementDetails ? movementDetails->rollCooldownTime : 0.f;
    transform().SetPosition(targetPosition);
}

void PlayerControl::StopPlayerRollRoutine() {
    if (playerRollRoutine) {
        StopRoutine(playerRollRoutine);
        isPlayerRolling = false;
    }
}

void PlayerControl::OnCollisionEnter(const Collision2D& collision) {
    StopPlayerRollRoutineOnCollision(collision);
}

void PlayerControl::OnCollisionStay(const Collision2D& collision) {
    StopPlayerRollRoutineOnCollision(collision);
}

void PlayerControl::StopPlayerRollRoutineOnCollision(const Collision2D& collision) {
    // The contact's normal points from the other collider towards the player: against the roll, the
    // obstacle is in the way. A wall merely touched (rolled away from, or along) lets the roll go on.
    constexpr float kInTheWay = -0.1f;
    if (isPlayerRolling && Vector2::Dot(collision.normal, rollDirection_.Normalized()) > kInTheWay) return;
    // A wall in the way ends the roll where the body stopped: no cooldown, no jump to the target.
    StopPlayerRollRoutine();
}

void PlayerControl::PlayerRollCooldownTimer() {
    if (playerRollCooldownTimer >= 0) playerRollCooldownTimer -= Time::DeltaTime();
}

// --- Aim and fire ------------------------------------------------------------------------------------------

void PlayerControl::WeaponInput() {
    Vector3 weaponDirection;
    float weaponAngleDegrees = 0, playerAngleDegrees = 0;
    AimDirection playerAimDirection = AimDirection::Right;
    AimWeaponInput(weaponDirection, weaponAngleDegrees, playerAngleDegrees, playerAimDirection);
    FireWeaponInput(weaponDirection, weaponAngleDegrees, playerAngleDegrees, playerAimDirection);
}

void PlayerControl::AimWeaponInput(Vector3& weaponDirection, float& weaponAngleDegrees,
                                   float& playerAngleDegrees, AimDirection& playerAimDirection) {
    Vector3 shootPosition =
        player && player->activeWeapon ? player->activeWeapon->GetShootPosition() : transform().position();
    weaponDirection = transform().position() - shootPosition;
    Vector2 look = LookStick();
    bool aiming = PassesAimThreshold(look);
    if (aiming && Differs(weaponDirection, wf)) wf = weaponDirection;
    Vector3 lookVector(look.x, look.y, 0);
    if (aiming && Differs(lookVector, pf)) pf = lookVector;

    weaponAngleDegrees = HelperUtilities::GetAngleFromVector(wf);
    playerAngleDegrees = HelperUtilities::GetAngleFromVector(pf);
    playerAimDirection = HelperUtilities::GetAimDirection(playerAngleDegrees);
    if (player && player->aimWeaponEvent)
        player->aimWeaponEvent->CallAimWeaponEvent(playerAimDirection, playerAngleDegrees, weaponAngleDegrees,
                                                   wf);
}

void PlayerControl::FireWeaponInput(Vector3 weaponDirection, float weaponAngleDegrees,
                                    float playerAngleDegrees, AimDirection playerAimDirection) {
    Vector2 look = LookStick();
    if (look.x != 0 || look.y != 0 || Input::GetButton("fire")) {
        if (player && player->fireWeaponEvent)
            player->fireWeaponEvent->CallFireWeaponEvent(true, leftMouseDownPreviousFrame, playerAimDirection,
                                                         playerAngleDegrees, weaponAngleDegrees,
                                                         weaponDirection);
        leftMouseDownPreviousFrame = true;
    } else {
        leftMouseDownPreviousFrame = false;
    }
}

// --- Weapons -----------------------------------------------------------------------------------------------

void PlayerControl::SetWeaponByIndex(int weaponIndex) {
    if (!player || weaponIndex < 1 || size_t(weaponIndex - 1) >= player->weaponList.size()) return;
    currentWeaponIndex = weaponIndex;
    if (player->setActiveWeaponEvent)
        player->setActiveWeaponEvent->CallSetActiveWeaponEvent(player->weaponList[size_t(weaponIndex - 1)]);
}

void PlayerControl::NextWeapon() {
    if (!player) return;
    int next = currentWeaponIndex + 1;
    if (next > int(player->weaponList.size())) next = 1;
    SetWeaponByIndex(next);
}

void PlayerControl::PreviousWeapon() {
    if (!player) return;
    int previous = currentWeaponIndex - 1;
    if (previous <= 0) previous = int(player->weaponList.size());
    SetWeaponByIndex(previous);
}

void PlayerControl::SetCurrentWeaponToFirstInTheList() {
    if (!player || currentWeaponIndex < 1 || size_t(currentWeaponIndex - 1) >= player->weaponList.size())
        return;
    Weapon* current = player->weaponList[size_t(currentWeaponIndex - 1)];
    std::vector<Weapon*> reordered;
    reordered.reserve(player->weaponList.size());
    current->weaponListPosition = 1;
    reordered.push_back(current);
    int position = 2;
    for (Weapon* weapon : player->weaponList) {
        if (weapon == current) continue;
        weapon->weaponListPosition = position++;
        reordered.push_back(weapon);
    }
    player->weaponList = std::move(reordered);
    currentWeaponIndex = 1;
    SetWeaponByIndex(1);
}

void PlayerControl::SwitchWeaponInput() {
    Vector2 wheel = Input::mouseScrollDelta();
    if (wheel.y < 0 || ActionPressed(PlayerControlAction::PreviousWeapon)) PreviousWeapon();
    if (wheel.y > 0 || ActionPressed(PlayerControlAction::NextWeapon)) NextWeapon();
    static constexpr Key kDigits[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::Digit5,
                                      Key::Digit6, Key::Digit7, Key::Digit8, Key::Digit9};
    for (int i = 0; i < 9; ++i)
        if (Input::GetKeyDown(kDigits[i])) SetWeaponByIndex(i + 1);
    if (Input::GetKeyDown(Key::Digit0)) SetWeaponByIndex(10);
    // The key list may not name Minus yet; then only the button reorders.
    static const Key kMinus = KeyFromName("Minus");
    if ((kMinus != Key::None && Input::GetKeyDown(kMinus)) ||
        ActionPressed(PlayerControlAction::WeaponToFront))
        SetCurrentWeaponToFirstInTheList();
}

void PlayerControl::ReloadWeaponInput() {
    Weapon* currentWeapon =
        player && player->activeWeapon ? player->activeWeapon->GetCurrentWeapon() : nullptr;
    if (!currentWeapon || !currentWeapon->weaponDetails) return;
    const WeaponDetailsSO& details = *currentWeapon->weaponDetails;
    if (currentWeapon->isWeaponReloading) return;
    if (currentWeapon->weaponRemainingAmmo < details.weaponClipAmmoCapacity && !details.hasInfiniteAmmo)
        return;
    if (currentWeapon->weaponClipRemainingAmmo == details.weaponClipAmmoCapacity) return;
    if (Input::GetKeyDown(Key::R) || ActionPressed(PlayerControlAction::Reload)) {
        if (player->reloadWeaponEvent) player->reloadWeaponEvent->CallReloadWeaponEvent(currentWeapon, 0);
    }
}

void PlayerControl::UseItemInput() {
    if (!Input::GetKeyDown(Key::E) && !ActionPressed(PlayerControlAction::Use)) return;
    Vector3 position = player ? player->GetPlayerPosition() : transform().position();
    // Gathered first: using an item may switch colliders off or make new ones.
    std::vector<IUseable*> useables;
    for (Collider2D* collider : Physics2D::OverlapCircleAll(position.xy(), kUseItemRadius))
        if (auto* useable = collider->entity().GetComponent<IUseable>()) useables.push_back(useable);
    for (IUseable* useable : useables)
        useable->UseItem();
}

}  // namespace mh
