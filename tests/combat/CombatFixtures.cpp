/*
 * Builds a small armed scene from JSON text and runs it frame by frame for the combat tests. The
 * fixture's constructor registers the test components and writes the assets; MakeManagers and
 * MakeShooter then instantiate the templates among them. Hold sets a flag that TestTrigger turns
 * into fire requests, and the results come back as records stamped with the frame number. Launches
 * reach the fixture through the static RecordingFireable::log, while ShotProbe keeps its records
 * in itself. MakeShooter has to come before PutInHand, Hold and Release, which use the pointers it
 * stores.
 */
#include "CombatFixtures.h"

#include "combat/ActiveWeapon.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/FireWeapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/FireWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"

namespace mh::test {

namespace {

// A silent mono clip of 800 frames at 8000 Hz (0.1 s), as 16-bit PCM WAV bytes.
std::string ShortWav() {
    constexpr uint32_t frames = 800;
    std::string w;
    // WAV numbers are little-endian, so the low byte goes first: 8000 is 0x1F40 and is written as
    // 40 1F 00 00.
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&w](uint16_t v) {
        w.push_back(char(v & 0xFF));
        w.push_back(char(v >> 8));
    };
    w += "RIFF";
    // The RIFF size counts the bytes after this field: 36 of header and 1600 of samples, 1636 in a
    // clip of 1644 bytes.
    u32(36 + frames * 2);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes a second: 8000 frames of one 2-byte sample. It has to change with the rate, the
    // channels or the sample size.
    u32(16000);
    u16(2);
    u16(16);
    w += "data";
    u32(frames * 2);
    w.append(frames * 2, '\0');
    return w;
}

// The ActiveWeapon fields find the children by name, so the names have to change together. The
// weapon's 0.5 offset is part of the launch positions FireWeaponTest expects: a shooter at x 3
// with a shoot point at 0.25 launches at 3.75.
constexpr const char* kShooter = R"({
  "name": "Shooter",
  "components": [
    { "type": "FireWeaponEvent" }, { "type": "ReloadWeaponEvent" }, { "type": "WeaponFiredEvent" },
    { "type": "WeaponReloadedEvent" }, { "type": "SetActiveWeaponEvent" },
    { "type": "TestTrigger" },
    { "type": "ActiveWeapon", "fields": {
        "weaponSpriteRenderer": "Weapon", "weaponPolygonCollider2D": "Weapon",
        "weaponShootPosition": "Weapon/ShootPosition", "weaponEffectPosition": "Weapon/EffectPosition" } },
    { "type": "FireWeapon" }, { "type": "ReloadWeapon" }, { "type": "ShotProbe" }, { "type": "Player" }
  ],
  "children": [
    { "name": "Weapon", "position": [0.5, 0],
      "components": [ { "type": "SpriteRenderer" }, { "type": "PolygonCollider2D", "fields": { "isTrigger": true } } ],
      "children": [ { "name": "ShootPosition" }, { "name": "EffectPosition", "position": [0.25, 0] } ] }
  ]
})";

constexpr const char* kBullet = R"({
  "name": "TestBullet", "layer": "PlayerAmmo",
  "components": [
    { "type": "Rigidbody2D", "fields": { "bodyType": "Kinematic" } },
    { "type": "CircleCollider2D", "fields": { "isTrigger": true, "radius": 0.1 } },
    { "type": "SpriteRenderer" },
    { "type": "Ammo", "fields": { "trailRenderer": "Trail" } }
  ],
  "children": [ { "name": "Trail", "components": [ { "type": "TrailRenderer",
                  "fields": { "minVertexDistance": 0.01 } } ] } ]
})";

constexpr const char* kPattern = R"({
  "name": "TestPattern", "layer": "PlayerAmmo",
  "components": [
    { "type": "Rigidbody2D", "fields": { "bodyType": "Kinematic" } },
    { "type": "AmmoPattern", "fields": { "ammoArray": ["Left", "Right"] } }
  ],
  "children": [
    { "name": "Left", "layer": "PlayerAmmo", "position": [-0.5, 0], "components": [
        { "type": "CircleCollider2D", "fields": { "isTrigger": true, "radius": 0.1 } },
        { "type": "SpriteRenderer" }, { "type": "Ammo" } ] },
    { "name": "Right", "layer": "PlayerAmmo", "position": [0.5, 0], "components": [
        { "type": "CircleCollider2D", "fields": { "isTrigger": true, "radius": 0.1 } },
        { "type": "SpriteRenderer" }, { "type": "Ammo" } ] }
  ]
})";

// Each prefab path is one the CombatTest constructor writes, and componentType names a component
// on that template. EffectsTest relies on there being two shoot effects: its third use has to
// return the first copy.
constexpr const char* kManagers = R"({
  "name": "Managers",
  "components": [
    { "type": "PoolManager", "fields": { "poolArray": [
        { "poolSize": 8, "prefab": "templates/testRecorded.json", "componentType": "RecordingFireable" },
        { "poolSize": 3, "prefab": "templates/testBullet.json", "componentType": "Ammo" },
        { "poolSize": 2, "prefab": "templates/testPattern.json", "componentType": "AmmoPattern" },
        { "poolSize": 2, "prefab": "templates/testShootEffect.json", "componentType": "WeaponShootEffect" },
        { "poolSize": 2, "prefab": "templates/testHitEffect.json", "componentType": "AmmoHitEffect" },
        { "poolSize": 4, "prefab": "templates/testSound.json", "componentType": "SoundEffect" } ] } },
    { "type": "SoundEffectManager" }
  ]
})";

}  // namespace

void RecordingFireable::InitialiseAmmo(const AmmoDetailsSO& ammoDetails, float aimAngle, float weaponAimAngle,
                                       float ammoSpeed, Vector3 weaponAimDirectionVector,
                                       bool overrideAmmoMovement) {
    // The position is the piece's own at this moment, so the caller has to place it before
    // launching it. Without a log the launch goes unrecorded.
    if (log)
        log->push_back({Time::FrameCount(), &ammoDetails, aimAngle, weaponAimAngle, ammoSpeed,
                        weaponAimDirectionVector, overrideAmmoMovement, transform().position()});
    entity().SetActive(true);
}

// In a hold of three frames the requests carry false, true, true for the frame before. A frame
// without the hold raises none and makes the next hold start with false again.
void TestTrigger::Update() {
    if (!held) {
        heldPreviousFrame_ = false;
        return;
    }
    if (!event_) event_ = GetComponent<FireWeaponEvent>();
    if (FireWeaponEvent* event = event_)
        event->CallFireWeaponEvent(true, heldPreviousFrame_, AimDirection::Right, aimAngle, weaponAimAngle,
                                   weaponAimDirectionVector);
    heldPreviousFrame_ = true;
}

// OnEnable and OnDisable use these pointers unchecked, so the entity needs all three event
// components and the lookup has to come before the first OnEnable.
void ShotProbe::OnCreate() {
    reloadEvent_ = GetComponent<ReloadWeaponEvent>();
    firedEvent_ = GetComponent<WeaponFiredEvent>();
    reloadedEvent_ = GetComponent<WeaponReloadedEvent>();
}

void ShotProbe::OnEnable() {
    reloadEvent_->OnReloadWeapon.Subscribe(this, &ShotProbe::OnReload);
    firedEvent_->OnWeaponFired.Subscribe(this, &ShotProbe::OnFired);
    reloadedEvent_->OnWeaponReloaded.Subscribe(this, &ShotProbe::OnReloaded);
}

void ShotProbe::OnDisable() {
    reloadEvent_->OnReloadWeapon.Unsubscribe(this, &ShotProbe::OnReload);
    firedEvent_->OnWeaponFired.Unsubscribe(this, &ShotProbe::OnFired);
    reloadedEvent_->OnWeaponReloaded.Unsubscribe(this, &ShotProbe::OnReloaded);
}

void ShotProbe::OnReload(ReloadWeaponEvent&, const ReloadWeaponEventArgs& a) {
    reloads.push_back({Time::FrameCount(), a.weapon, a.topUpAmmoPercent});
}

void ShotProbe::OnFired(WeaponFiredEvent&, const WeaponFiredEventArgs& a) {
    fired.push_back({Time::FrameCount(), a.weapon, 0});
}

void ShotProbe::OnReloaded(WeaponReloadedEvent&, const WeaponReloadedEventArgs& a) {
    reloaded.push_back({Time::FrameCount(), a.weapon, 0});
}

// The test components have to be registered before a template naming them is instantiated, so it
// is done here, ahead of MakeManagers and MakeShooter.
CombatTest::CombatTest() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<RecordingFireable>("RecordingFireable");
    registry.Register<TestTrigger>("TestTrigger");
    registry.Register<ShotProbe>("ShotProbe");
    RecordingFireable::log = &launches;

    WriteAsset("templates/testShooter.json", kShooter);
    WriteAsset("templates/testRecorded.json",
               R"({ "name": "Recorded", "components": [ { "type": "RecordingFireable" } ] })");
    WriteAsset("templates/testBullet.json", kBullet);
    WriteAsset("templates/testPattern.json", kPattern);
    WriteAsset("templates/testShootEffect.json", R"({ "name": "TestShootEffect", "components": [
        { "type": "ParticleSystem", "fields": { "looping": false } }, { "type": "WeaponShootEffect" } ] })");
    WriteAsset("templates/testHitEffect.json", R"({ "name": "TestHitEffect", "components": [
        { "type": "ParticleSystem", "fields": { "looping": false } }, { "type": "AmmoHitEffect" } ] })");
    WriteAsset("templates/testSound.json", R"({ "name": "TestSound", "components": [
        { "type": "AudioSource", "fields": { "outputAudioMixerGroup": "Sounds" } }, { "type": "SoundEffect" } ] })");
    WriteAsset("templates/testManagers.json", kManagers);
    WriteAsset("audio/test/shot.wav", ShortWav());
    WriteAsset("data/sounds/testShot.json", R"({ "soundEffectName": "shot",
        "soundPrefab": "templates/testSound.json", "soundEffectClip": "audio/test/shot.wav" })");
    WriteAsset("data/effects/testMuzzle.json",
               R"({ "weaponShootEffectPrefab": "templates/testShootEffect.json" })");
    WriteAsset("data/effects/testHit.json", R"({ "ammoHitEffectPrefab": "templates/testHitEffect.json" })");
}

CombatTest::~CombatTest() {
    // The static pointer outlives the fixture. Clearing it before launches is destroyed makes a
    // later launch go unrecorded instead of writing to a dead vector.
    RecordingFireable::log = nullptr;
}

// The name becomes the path, so a second call with the same name writes to the same asset; tests
// that loop add a number, as in Rate0 and Rate1.
const WeaponDetailsSO* CombatTest::MakeWeaponDetails(const std::string& name, const std::string& fields) {
    std::string path = "data/weapons/" + name + ".json";
    WriteAsset(path, "{ " + fields + " }");
    return Assets::Load<WeaponDetailsSO>(path);
}

const AmmoDetailsSO* CombatTest::MakeAmmo(const std::string& name, const std::string& fields) {
    std::string path = "data/ammo/" + name + ".json";
    WriteAsset(path, "{ " + fields + " }");
    return Assets::Load<AmmoDetailsSO>(path);
}

const Prefab* CombatTest::Template(const std::string& path) const {
    return Assets::Load<Prefab>(path);
}

// The frame run here moves the frame counter on, so a test that counts frames reads FrameNumber()
// after this call.
void CombatTest::MakeManagers() {
    world.Instantiate(*Template("templates/testManagers.json"));
    Frames(1);
}

// The entity has to be stored before PutInHand, which raises its event on it. A second call
// replaces the stored pointers but does not destroy the earlier entity, so the loops in
// FireWeaponTest do that after each case.
Entity* CombatTest::MakeShooter(const WeaponDetailsSO* details, Vector2 position) {
    shooter = world.Instantiate(*Template("templates/testShooter.json"), Vector3(position), 0);
    trigger = shooter->GetComponent<TestTrigger>();
    probe = shooter->GetComponent<ShotProbe>();
    fireWeapon = shooter->GetComponent<FireWeapon>();
    activeWeapon = shooter->GetComponent<ActiveWeapon>();
    weapon = AddWeapon(details);
    PutInHand(weapon);
    return shooter;
}

Weapon* CombatTest::AddWeapon(const WeaponDetailsSO* details) {
    // A deque leaves its elements in place when one is added at the end, so weapon pointers given
    // out earlier stay valid; a vector could move them as it grows. The weapons live as long as
    // the fixture, past the shooter's destruction.
    return &weapons_.emplace_back(Weapon::Create(*details));
}

// Needs a shooter to raise the event on. The fixture's weapon member is left alone and still names
// the one MakeShooter created.
void CombatTest::PutInHand(Weapon* w) {
    shooter->GetComponent<SetActiveWeaponEvent>()->CallSetActiveWeaponEvent(w);
}

// The flag stays set after the last frame, so a second Hold continues the first: Hold(90) and then
// Hold(60) make one hold of 150 frames.
void CombatTest::Hold(int n) {
    trigger->held = true;
    Frames(n);
}

// At least one frame has to run for TestTrigger to see the release; otherwise the next Hold counts
// as part of the one before.
void CombatTest::Release(int n) {
    trigger->held = false;
    Frames(n);
}

}  // namespace mh::test
