#include "player/PlayerControl.h"

#include <algorithm>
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
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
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
constexpr float kRollArrivalDistance = MovementDetailsSO::kRollArrivalDistance;
// Below this share of a full step, a roll step counts as no progress.
constexpr float kRollMinimumProgress = 0.1f;
constexpr float kUseItemRadius = 2;

bool Differs(Vector3 a, Vector3 b) {
    return (a - b).SqrMagnitude() >= kEpsilonSquared;
}

// Compared at double precision, so a stick at 0.4f (a little above 0.4) counts.
bool PassesAimThreshold(Vector2 stick) {
    double x = stick.x, y = stick.y;
    return x >= kAimThreshold || y >= kAimThreshold || x <= -kAimThreshold || y <= -kAimThreshold;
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

void PlayerControl::Update() {
    // Counted down whatever else happens this frame: without it no second roll could ever start.
    PlayerRollCooldownTimer();
    TrackMouseFire();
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

void PlayerControl::TrackMouseFire() {
    if (!Input::GetMouseButton(0)) {
        mousePressOnInterface_ = false;
    } else if (Input::GetMouseButtonDown(0)) {
        mousePressOnInterface_ = Canvas::IsPointerOverInterface(world(), Input::mousePosition());
    }
}

bool PlayerControl::FireHeld() const {
    const InputState& input = world().input();
    for (size_t s = 0; s < size_t(InputSource::Count); ++s) {
        auto source = InputSource(s);
        if (source == InputSource::Mouse && mousePressOnInterface_) continue;
        if (input.GetButtonFrom("fire", source)) return true;
    }
    return false;
}

Vector2 PlayerControl::MoveStick() const {
    return Input::Stick(moveStickName_);
}

Vector2 PlayerControl::LookStick() const {
    if (!Input::pointerAims()) return Input::Stick(lookStickName_);
    // Aim at the pointer: full deflection, so the aim always passes the threshold.
    Vector3 toPointer = HelperUtilities::GetMouseWorldPosition() - transform().position();
    toPointer.z = 0;
    return toPointer.Normalized().xy();
}

// --- Movement ----------------------------------------------------------------------------------------------

void PlayerControl::MovementInput() {
    Vector2 direction = MoveStick();
    bool rightMouseButtonDown = Input::GetButtonDown("roll");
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
    const Vector3 targetPosition = transform().position() + direction * rollDistance;
    auto move = [&](float speed) {
        if (player && player->movementToPositionEvent)
            player->movementToPositionEvent->CallMovementToPositionEvent(
                targetPosition, transform().position(), speed, direction.xy(), true);
    };
    for (;;) {
        const float remaining = Vector3::Distance(transform().position(), targetPosition);
        if (remaining <= kRollArrivalDistance) break;
        const float step = rollSpeed * Time::FixedDeltaTime();
        if (remaining <= step) {
            // The last step lands on the target instead of passing it: a full step from here would overshoot,
            // and the next one would overshoot back, for ever. The move goes through physics, so a wall
            // in the way still stops it short.
            move(remaining / Time::FixedDeltaTime());
            co_await NextPhysicsStep{};
            break;
        }
        move(rollSpeed);
        co_await NextPhysicsStep{};
        // A step that brings the player no nearer (a wall grazed at a shallow angle, which the contact
        // test lets through, or a roll speed of nothing) ends the roll where the body stands, like a wall
        // in the way.
        float progress = remaining - Vector3::Distance(transform().position(), targetPosition);
        if (progress < step * kRollMinimumProgress) {
            isPlayerRolling = false;
            co_return;
        }
    }
    isPlayerRolling = false;
    playerRollCooldownTimer = movementDetails ? movementDetails->rollCooldownTime : 0.f;
    // Placed exactly on the target only when the body got there and fits there: a snap from further away
    // could land inside a wall the physics kept the body out of.
    if (Vector3::Distance(transform().position(), targetPosition) <= kRollArrivalDistance &&
        BodyFitsAt(targetPosition.xy()))
        transform().SetPosition(targetPosition);
}

bool PlayerControl::BodyFitsAt(Vector2 position) const {
    std::vector<Collider2D*> colliders;
    entity().GetComponents(colliders);
    const Collider2D* body = nullptr;
    for (const Collider2D* c : colliders)
        if (!c->isTrigger && c->isActiveAndEnabled()) body = c;
    if (!body) return true;
    Rect bounds = body->bounds();
    float radius = 0.5f * std::min(bounds.width, bounds.height);
    for (Collider2D* other : Physics2D::OverlapCircleAll(position, radius, LayerMask::Everything(), false))
        if (&other->entity() != &entity()) return false;
    return true;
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
    // The look stick fires while held off centre; the pointer only aims, and fire is its own action.
    Vector2 look = Input::pointerAims() ? Vector2{} : LookStick();
    if (look.x != 0 || look.y != 0 || FireHeld()) {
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
    if (Input::GetButtonDown("previousWeapon")) PreviousWeapon();
    if (Input::GetButtonDown("nextWeapon")) NextWeapon();
    static constexpr std::string_view kWeaponActions[] = {"weapon1", "weapon2", "weapon3", "weapon4",
                                                          "weapon5", "weapon6", "weapon7", "weapon8",
                                                          "weapon9", "weapon10"};
    for (int i = 0; i < 10; ++i)
        if (Input::GetButtonDown(kWeaponActions[i])) SetWeaponByIndex(i + 1);
    if (Input::GetButtonDown("weaponToFront")) SetCurrentWeaponToFirstInTheList();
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
    if (Input::GetButtonDown("reload")) {
        if (player->reloadWeaponEvent) player->reloadWeaponEvent->CallReloadWeaponEvent(currentWeapon, 0);
    }
}

void PlayerControl::UseItemInput() {
    if (!Input::GetButtonDown("use")) return;
    Vector3 position = player ? player->GetPlayerPosition() : transform().position();
    // Gathered first: using an item may switch colliders off or make new ones.
    std::vector<IUseable*> useables;
    for (Collider2D* collider : Physics2D::OverlapCircleAll(position.xy(), kUseItemRadius))
        if (auto* useable = collider->entity().GetComponent<IUseable>()) useables.push_back(useable);
    for (IUseable* useable : useables)
        useable->UseItem();
}

}  // namespace mh
