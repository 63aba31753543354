#pragma once
// A small armed entity for the firing, reloading, ammunition and display tests: the real weapon components
// on a template of the test's own, a trigger that raises a fire request every frame it is held (as the
// player's control does), a probe that records what the entity announces, and the scene's managers (an
// object pool of test pieces and effects, the sound effect manager). Frames are 1/64 s, so times add up
// exactly.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "combat/IFireable.h"
#include "combat/Weapon.h"
#include "core/ReloadWeaponEvent.h"
#include "core/WeaponFiredEvent.h"
#include "core/WeaponReloadedEvent.h"
#include "platform/runtime/Component.h"
#include "support/TestWorld.h"

namespace mh {

class ActiveWeapon;
class Entity;
class FireWeapon;
class FireWeaponEvent;
class Prefab;
struct AmmoDetailsSO;
struct WeaponDetailsSO;

namespace test {

// What a pooled piece was launched with, and when.
struct Launch {
    uint64_t frame = 0;
    const AmmoDetailsSO* ammoDetails = nullptr;
    float aimAngle = 0;
    float weaponAimAngle = 0;
    float ammoSpeed = 0;
    Vector3 weaponAimDirectionVector;
    bool overrideAmmoMovement = false;
    Vector3 position;
};

// A pooled piece that only records its launches.
class RecordingFireable : public Component, public IFireable {
public:
    static inline std::vector<Launch>* log = nullptr;

    void InitialiseAmmo(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                        float ammoSpeed, Vector3 weaponAimDirectionVector,
                        bool overrideAmmoMovement) override;
    Entity& GetGameObject() override { return entity(); }
};

// Raises a fire request in every frame it is held, saying whether it was held in the frame before.
class TestTrigger : public Component {
public:
    bool held = false;
    float aimAngle = 0;
    float weaponAimAngle = 0;
    Vector3 weaponAimDirectionVector{1, 0, 0};

    void Update() override;

private:
    FireWeaponEvent* event_ = nullptr;
    bool heldPreviousFrame_ = false;
};

// Records the entity's reload requests, shots and completed reloads, with the frame of each.
class ShotProbe : public Component {
public:
    struct Record {
        uint64_t frame = 0;
        Weapon* weapon = nullptr;
        int topUpAmmoPercent = 0;
    };
    std::vector<Record> reloads;
    std::vector<Record> fired;
    std::vector<Record> reloaded;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    ReloadWeaponEvent* reloadEvent_ = nullptr;
    WeaponFiredEvent* firedEvent_ = nullptr;
    WeaponReloadedEvent* reloadedEvent_ = nullptr;
    void OnReload(ReloadWeaponEvent&, const ReloadWeaponEventArgs& a);
    void OnFired(WeaponFiredEvent&, const WeaponFiredEventArgs& a);
    void OnReloaded(WeaponReloadedEvent&, const WeaponReloadedEventArgs& a);
};

class CombatTest : public WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;

    CombatTest();
    ~CombatTest() override;

    // data/weapons/<name>.json from the fields given (the inside of a JSON object).
    const WeaponDetailsSO* MakeWeaponDetails(const std::string& name, const std::string& fields);
    // data/ammo/<name>.json the same way.
    const AmmoDetailsSO* MakeAmmo(const std::string& name, const std::string& fields);
    // The object pool (test pieces, patterns, effects and sounds) and the sound effect manager, after
    // their first frame.
    void MakeManagers();
    // The armed entity at position, holding a fresh weapon of that kind. Nothing has run a frame yet.
    Entity* MakeShooter(const WeaponDetailsSO* details, Vector2 position = {});
    // Another fresh weapon for the shooter, not yet in hand.
    Weapon* AddWeapon(const WeaponDetailsSO* details);
    void PutInHand(Weapon* weapon);
    void Frames(int n) { RunFrames(n, kFrame); }
    // Frames with the trigger held (or released) for all of them.
    void Hold(int n);
    void Release(int n);
    // The frame number of the last frame run.
    uint64_t FrameNumber() const { return world.time().frameCount; }
    const Prefab* Template(const std::string& path) const;

    std::vector<Launch> launches;
    Entity* shooter = nullptr;
    TestTrigger* trigger = nullptr;
    ShotProbe* probe = nullptr;
    FireWeapon* fireWeapon = nullptr;
    ActiveWeapon* activeWeapon = nullptr;
    Weapon* weapon = nullptr;

private:
    std::deque<Weapon> weapons_;
};

}  // namespace test
}  // namespace mh
