#include "combat/FireWeapon.h"

#include "audio/SoundEffectManager.h"
#include "combat/ActiveWeapon.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/IFireable.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "combat/WeaponShootEffect.h"
#include "combat/WeaponShootEffectSO.h"
#include "core/FireWeaponEvent.h"
#include "core/PoolManager.h"
#include "core/ReloadWeaponEvent.h"
#include "core/WeaponFiredEvent.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"

namespace mh {

namespace {
// More shots than this at once only happen with bursts far longer than their fire rate; the list then
// grows once and keeps its room.
constexpr size_t kExpectedShotsAtOnce = 8;
}  // namespace

void FireWeapon::OnCreate() {
    activeWeapon = GetComponent<ActiveWeapon>();
    fireWeaponEvent = GetComponent<FireWeaponEvent>();
    reloadWeaponEvent = GetComponent<ReloadWeaponEvent>();
    weaponFiredEvent = GetComponent<WeaponFiredEvent>();
    shots_.reserve(kExpectedShotsAtOnce);
}

void FireWeapon::OnEnable() {
    if (fireWeaponEvent)
        fireWeaponEvent->OnFireWeapon.Subscribe(this, &FireWeapon::FireWeaponEvent_OnFireWeapon);
}

void FireWeapon::OnDisable() {
    if (fireWeaponEvent)
        fireWeaponEvent->OnFireWeapon.Unsubscribe(this, &FireWeapon::FireWeaponEvent_OnFireWeapon);
    // Switched off (or removed) mid-shot: the shot ends here, its round unspent and nothing announced.
    shots_.clear();
    shotsInProgress_ = 0;
    ++shotsGeneration_;
}

void FireWeapon::Update() {
    fireRateCoolDownTimer -= Time::DeltaTime();
}

void FireWeapon::FireWeaponEvent_OnFireWeapon(FireWeaponEvent& /*event*/, const FireWeaponEventArgs& args) {
    WeaponFire(args);
}

void FireWeapon::WeaponFire(const FireWeaponEventArgs& args) {
    Weapon* weapon = activeWeapon ? activeWeapon->GetCurrentWeapon() : nullptr;
    if (!weapon || !weapon->weaponDetails) return;
    const WeaponDetailsSO& details = *weapon->weaponDetails;

    WeaponPreCharge(args, details);

    if (args.fire && IsWeaponReadyToFire()) {
        FireAmmo(args.aimAngle, args.weaponAimAngle, args.weaponAimDirectionVector);
        fireRateCoolDownTimer = details.weaponFireRate;
        firePreChargeTimer = details.weaponPrechargeTime;
    }
}

void FireWeapon::WeaponPreCharge(const FireWeaponEventArgs& args, const WeaponDetailsSO& details) {
    // A fresh press starts the whole pre-charge again; held, it runs down.
    if (args.firePreviousFrame) {
        firePreChargeTimer -= Time::DeltaTime();
    } else {
        firePreChargeTimer = details.weaponPrechargeTime;
    }
}

bool FireWeapon::IsWeaponReadyToFire() {
    Weapon* weapon = activeWeapon->GetCurrentWeapon();
    const WeaponDetailsSO& details = *weapon->weaponDetails;
    // Shots still spawning spend their rounds when they end; count them as spent already.
    const int pending = details.hasInfiniteClipCapacity ? 0 : shotsInProgress_;

    if (!details.hasInfiniteAmmo && weapon->weaponRemainingAmmo - pending <= 0) return false;
    if (weapon->isWeaponReloading) return false;
    if (firePreChargeTimer > 0 || fireRateCoolDownTimer > 0) return false;
    if (details.hasInfiniteClipCapacity) return true;
    if (weapon->weaponClipRemainingAmmo - pending > 0) return true;
    // What is left in the clip is taken by the shots in progress: wait for them.
    if (weapon->weaponClipRemainingAmmo > 0) return false;

    // The reload marks the weapon as reloading at once, so this is asked once per empty clip.
    if (reloadWeaponEvent) reloadWeaponEvent->CallReloadWeaponEvent(weapon, 0);
    return false;
}

void FireWeapon::FireAmmo(float aimAngle, float weaponAimAngle, Vector3 weaponAimDirectionVector) {
    const AmmoDetailsSO* ammoDetails = activeWeapon->GetCurrentAmmo();
    if (!ammoDetails) return;

    ShotInProgress shot;
    shot.ammoDetails = ammoDetails;
    shot.aimAngle = aimAngle;
    shot.weaponAimAngle = weaponAimAngle;
    shot.weaponAimDirectionVector = weaponAimDirectionVector;
    shot.piecesLeft =
        Random::Range(RandomStream::AI, ammoDetails->ammoSpawnAmountMin, ammoDetails->ammoSpawnAmountMax + 1);
    // One interval per shot, used between all of its pieces.
    shot.spawnInterval = shot.piecesLeft > 1
                             ? Random::Range(RandomStream::AI, ammoDetails->ammoSpawnIntervalMin,
                                             ammoDetails->ammoSpawnIntervalMax)
                             : 0.f;

    ++shotsInProgress_;
    // The first piece leaves at once, inside the request.
    if (!AdvanceShot(shot)) shots_.push_back(shot);
}

void FireWeapon::LateUpdate() {
    const uint32_t generation = shotsGeneration_;
    size_t kept = 0;
    // By index and through a copy: what a shot calls (the announcement, a sound) may start another shot.
    for (size_t i = 0; i < shots_.size(); ++i) {
        ShotInProgress shot = shots_[i];
        const bool ended = AdvanceShot(shot);
        if (generation != shotsGeneration_) return;  // the entity went while the shot was announced
        if (!ended) shots_[kept++] = shot;
    }
    shots_.resize(kept);
}

bool FireWeapon::AdvanceShot(ShotInProgress& shot) {
    if (shot.isWaiting) {
        if (Time::FrameCount() < shot.wakeFrame || Time::Now() < shot.wakeTime) return false;
        shot.isWaiting = false;
    }
    if (shot.piecesLeft > 0) {
        SpawnAmmoPiece(shot);
        --shot.piecesLeft;
        shot.isWaiting = true;
        shot.wakeTime = Time::Now() + double(shot.spawnInterval);
        shot.wakeFrame = Time::FrameCount() + 1;
        return false;
    }
    FinishShot(shot);
    return true;
}

void FireWeapon::SpawnAmmoPiece(const ShotInProgress& shot) {
    const AmmoDetailsSO& details = *shot.ammoDetails;
    if (details.ammoPrefabArray.empty()) return;
    const Prefab* prefab =
        details
            .ammoPrefabArray[size_t(Random::Range(RandomStream::AI, 0, int(details.ammoPrefabArray.size())))];
    const float ammoSpeed = Random::Range(RandomStream::AI, details.ammoSpeedMin, details.ammoSpeedMax);

    PoolManager* pool = PoolManager::Instance();
    if (!pool) return;
    // Where the muzzle is now: the shooter may have moved since the shot began.
    Component* pooled = pool->ReuseComponent(prefab, activeWeapon->GetShootPosition(), 0);
    // A burst keeps the aim of its shot.
    if (auto* ammo = dynamic_cast<IFireable*>(pooled))
        ammo->InitialiseAmmo(details, shot.aimAngle, shot.weaponAimAngle, ammoSpeed,
                             shot.weaponAimDirectionVector, false);
}

void FireWeapon::FinishShot(const ShotInProgress& shot) {
    --shotsInProgress_;
    // The round comes off the weapon in hand now, which is the one announced.
    Weapon* weapon = activeWeapon->GetCurrentWeapon();
    if (!weapon || !weapon->weaponDetails) return;
    if (!weapon->weaponDetails->hasInfiniteClipCapacity) {
        --weapon->weaponClipRemainingAmmo;
        --weapon->weaponRemainingAmmo;
    }
    if (weaponFiredEvent) weaponFiredEvent->CallWeaponFiredEvent(weapon);
    WeaponShootEffect(shot.aimAngle);
    WeaponSoundEffect();
}

void FireWeapon::WeaponShootEffect(float aimAngle) {
    Weapon* weapon = activeWeapon->GetCurrentWeapon();
    if (!weapon || !weapon->weaponDetails) return;
    const WeaponShootEffectSO* effect = weapon->weaponDetails->weaponShootEffect;
    if (!effect || !effect->weaponShootEffectPrefab) return;
    PoolManager* pool = PoolManager::Instance();
    if (!pool) return;
    Component* pooled =
        pool->ReuseComponent(effect->weaponShootEffectPrefab, activeWeapon->GetShootEffectPosition(), 0);
    auto* shootEffect = dynamic_cast<mh::WeaponShootEffect*>(pooled);
    if (!shootEffect) return;
    shootEffect->SetShootEffect(*effect, aimAngle);
    shootEffect->entity().SetActive(true);
}

void FireWeapon::WeaponSoundEffect() {
    Weapon* weapon = activeWeapon->GetCurrentWeapon();
    if (!weapon || !weapon->weaponDetails || !weapon->weaponDetails->weaponFiringSoundEffect) return;
    if (SoundEffectManager* sounds = SoundEffectManager::Instance())
        sounds->PlaySoundEffect(weapon->weaponDetails->weaponFiringSoundEffect);
}

}  // namespace mh
