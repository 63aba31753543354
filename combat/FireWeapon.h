#pragma once
// Turns the fire requests raised on an armed entity's FireWeaponEvent (the player's control every frame
// the look stick is off centre, an enemy's weapon AI while the player is in its sights) into shots of the
// weapon in hand: the pre-charge and fire-rate cool-down, a reload asked for when the clip is empty, the
// pieces of each shot from the object pool, the ammunition spent, the shot announced on the entity's
// WeaponFiredEvent, the muzzle effect and the firing sound.
//
// A shot spawns its pieces one after another, a drawn interval apart (an interval of 0 still waits for
// the next frame), and only after the last piece and its interval spends one round, announces itself and
// shows the effect. Shots run side by side and are advanced after the frame's routines (LateUpdate); they
// live in a list of the component rather than as timed routines, so a shot costs no heap allocation. A
// shot still spawning stops with its entity, unspent and unannounced.
//
// The ready test counts the rounds of shots still in progress as spent, so a burst that outlasts the
// fire rate can never fire more shots than the clip and the reserve hold.
//
// The timers belong to the component: switching weapons resets neither.

#include <cstdint>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class ActiveWeapon;
class FireWeaponEvent;
class ReloadWeaponEvent;
class Weapon;
class WeaponFiredEvent;
struct AmmoDetailsSO;
struct FireWeaponEventArgs;
struct WeaponDetailsSO;

class FireWeapon : public Component {
public:
    // Seconds the trigger must still be held before the next shot.
    float firePreChargeTimer = 0;
    // Seconds until the next shot may fire; counts down every frame, without a lower bound.
    float fireRateCoolDownTimer = 0;
    ActiveWeapon* activeWeapon = nullptr;
    FireWeaponEvent* fireWeaponEvent = nullptr;
    ReloadWeaponEvent* reloadWeaponEvent = nullptr;
    WeaponFiredEvent* weaponFiredEvent = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    // Shots fired whose round is not spent yet (pieces still to spawn, or the last interval still to run).
    int ShotsInProgress() const { return shotsInProgress_; }

private:
    struct ShotInProgress {
        const AmmoDetailsSO* ammoDetails = nullptr;
        float aimAngle = 0;
        float weaponAimAngle = 0;
        Vector3 weaponAimDirectionVector;
        int piecesLeft = 0;
        float spawnInterval = 0;
        bool isWaiting = false;
        // The wait after a piece ends in the first frame from wakeFrame on whose time reaches wakeTime,
        // the way a timed routine's wait of spawnInterval seconds would.
        double wakeTime = 0;
        uint64_t wakeFrame = 0;
    };

    void FireWeaponEvent_OnFireWeapon(FireWeaponEvent& event, const FireWeaponEventArgs& args);
    void WeaponFire(const FireWeaponEventArgs& args);
    void WeaponPreCharge(const FireWeaponEventArgs& args, const WeaponDetailsSO& details);
    bool IsWeaponReadyToFire();
    void FireAmmo(float aimAngle, float weaponAimAngle, Vector3 weaponAimDirectionVector);
    // Spawns what is due; true when the shot has ended.
    bool AdvanceShot(ShotInProgress& shot);
    void SpawnAmmoPiece(const ShotInProgress& shot);
    void FinishShot(const ShotInProgress& shot);
    void WeaponShootEffect(float aimAngle);
    void WeaponSoundEffect();

    std::vector<ShotInProgress> shots_;
    int shotsInProgress_ = 0;
    // Goes up whenever the shots are dropped, so a pass over them notices a drop made by a handler it
    // called.
    uint32_t shotsGeneration_ = 0;
};

}  // namespace mh
