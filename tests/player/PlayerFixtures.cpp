/*
 * Builds a complete player out of JSON assets and records what it raises, so that tests can drive
 * it frame by frame. The constructor writes the controller, the template and the weapon files;
 * MakePlayer adds the movement and character files, instantiates the prefab and fills the player,
 * control and probe members. Those members are null until MakePlayer has succeeded, so a test
 * calls it first, then Frame or Frames, and then reads the probe. The probe listens on the event
 * components of the player's own entity, which ties it to the component list in the template.
 */
#include "PlayerFixtures.h"

#include "combat/WeaponDetailsSO.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "player/PlayerDetailsSO.h"

namespace mh::test {

namespace {
// Only isIdle starts true. With Idle as the sole state and no transitions, a test can read the
// parameters without the animator moving to another state.
constexpr const char* kController = R"({
  "parameters": [
    { "name": "aimUp", "type": "bool" }, { "name": "aimUpRight", "type": "bool" },
    { "name": "aimUpLeft", "type": "bool" }, { "name": "aimRight", "type": "bool" },
    { "name": "aimLeft", "type": "bool" }, { "name": "aimDown", "type": "bool" },
    { "name": "rollUp", "type": "bool" }, { "name": "rollRight", "type": "bool" },
    { "name": "rollLeft", "type": "bool" }, { "name": "rollDown", "type": "bool" },
    { "name": "isMoving", "type": "bool" }, { "name": "isIdle", "type": "bool", "default": true }
  ],
  "defaultState": "Idle",
  "states": [ { "name": "Idle" } ]
})";

// The slash-separated values are paths through the children at the bottom, so renaming a child
// means changing the AimWeapon and ActiveWeapon fields too. Unrotated, the weapon sits at (0.5,
// -0.25) from the player: the rotation point's (0, -0.25) plus the weapon's (0.5, 0). The
// controller and movement paths must match the ones passed to WriteAsset below.
constexpr const char* kPlayerTemplate = R"({
  "name": "Player", "tag": "Player",
  "components": [
    { "type": "Rigidbody2D" },
    { "type": "CircleCollider2D", "fields": { "radius": 0.4 } },
    { "type": "SpriteRenderer" },
    { "type": "Animator", "fields": { "controller": "animation/testPlayer.json" } },
    { "type": "HealthEvent" }, { "type": "DestroyedEvent" },
    { "type": "MovementByVelocityEvent" }, { "type": "MovementToPositionEvent" }, { "type": "IdleEvent" },
    { "type": "AimWeaponEvent" }, { "type": "FireWeaponEvent" }, { "type": "SetActiveWeaponEvent" },
    { "type": "WeaponFiredEvent" }, { "type": "ReloadWeaponEvent" }, { "type": "WeaponReloadedEvent" },
    { "type": "Player" },
    { "type": "PlayerControl", "fields": { "movementDetails": "data/testMovement.json" } },
    { "type": "MovementByVelocity" }, { "type": "MovementToPosition" }, { "type": "Idle" },
    { "type": "AnimatePlayer" },
    { "type": "AimWeapon", "fields": { "weaponRotationPointTransform": "WeaponRotationPoint" } },
    { "type": "ActiveWeapon", "fields": {
        "weaponSpriteRenderer": "WeaponRotationPoint/Weapon",
        "weaponShootPosition": "WeaponRotationPoint/Weapon/ShootPosition",
        "weaponEffectPosition": "WeaponRotationPoint/Weapon/EffectPosition" } }
  ],
  "children": [
    { "name": "WeaponRotationPoint", "position": [0, -0.25],
      "children": [ { "name": "Weapon", "position": [0.5, 0], "components": [ { "type": "SpriteRenderer" } ],
                      "children": [ { "name": "ShootPosition" }, { "name": "EffectPosition" } ] } ] }
  ]
})";
}  // namespace

// Each lookup is dereferenced unchecked, so the entity must already carry all seven event
// components when the probe is enabled; the player template lists them.
void RequestProbe::OnEnable() {
    Entity& e = entity();
    e.GetComponent<IdleEvent>()->OnIdle.Subscribe(this, &RequestProbe::OnIdle);
    e.GetComponent<MovementByVelocityEvent>()->OnMovementByVelocity.Subscribe(this,
                                                                              &RequestProbe::OnVelocity);
    e.GetComponent<MovementToPositionEvent>()->OnMovementToPosition.Subscribe(this, &RequestProbe::OnMove);
    e.GetComponent<AimWeaponEvent>()->OnWeaponAim.Subscribe(this, &RequestProbe::OnAim);
    e.GetComponent<FireWeaponEvent>()->OnFireWeapon.Subscribe(this, &RequestProbe::OnFire);
    e.GetComponent<SetActiveWeaponEvent>()->OnSetActiveWeapon.Subscribe(this, &RequestProbe::OnSetActive);
    e.GetComponent<ReloadWeaponEvent>()->OnReloadWeapon.Subscribe(this, &RequestProbe::OnReload);
}

// Mirrors OnEnable pair by pair, with the same object and method pointer. A channel added to one
// must be added to the other, or it would go on holding a probe that is disabled or gone.
void RequestProbe::OnDisable() {
    Entity& e = entity();
    e.GetComponent<IdleEvent>()->OnIdle.Unsubscribe(this, &RequestProbe::OnIdle);
    e.GetComponent<MovementByVelocityEvent>()->OnMovementByVelocity.Unsubscribe(this,
                                                                                &RequestProbe::OnVelocity);
    e.GetComponent<MovementToPositionEvent>()->OnMovementToPosition.Unsubscribe(this, &RequestProbe::OnMove);
    e.GetComponent<AimWeaponEvent>()->OnWeaponAim.Unsubscribe(this, &RequestProbe::OnAim);
    e.GetComponent<FireWeaponEvent>()->OnFireWeapon.Unsubscribe(this, &RequestProbe::OnFire);
    e.GetComponent<SetActiveWeaponEvent>()->OnSetActiveWeapon.Unsubscribe(this, &RequestProbe::OnSetActive);
    e.GetComponent<ReloadWeaponEvent>()->OnReloadWeapon.Unsubscribe(this, &RequestProbe::OnReload);
}

// Empties the records but keeps the subscriptions, so a test can discard what its set-up raised
// and count from zero.
void RequestProbe::Clear() {
    idles = 0;
    velocities.clear();
    moves.clear();
    aims.clear();
    fires.clear();
    activeWeapons.clear();
    reloads.clear();
}

PlayerTest::PlayerTest() {
    ComponentRegistry::Instance().Register<RequestProbe>("RequestProbe");
    WriteAsset("animation/testPlayer.json", kController);
    WriteAsset("templates/testPlayer.json", kPlayerTemplate);
    // Gives data/weapons/testA.json, testB.json and testC.json, alike but for the name. PlayerTest
    // checks the 6 and 30 written here as the ammunition of a new weapon.
    for (const char* name : {"A", "B", "C"})
        WriteAsset(std::string("data/weapons/test") + name + ".json",
                   std::string(R"({ "weaponName": ")") + name +
                       R"(", "weaponClipAmmoCapacity": 6, "weaponAmmoCapacity": 30 })");
}

// Takes the short name and rebuilds the constructor's path: "C" becomes data/weapons/testC.json.
// Only A, B and C have been written.
const WeaponDetailsSO* PlayerTest::WeaponAsset(const std::string& name) const {
    return Assets::Load<WeaponDetailsSO>("data/weapons/test" + name + ".json");
}

Player* PlayerTest::MakePlayer(std::vector<std::string> startingWeapons, std::string startingWeapon,
                               Vector2 position, std::string movement) {
    // The template's PlayerControl refers to this path, so the movement text has to be in place
    // before the character and its prefab are loaded.
    WriteAsset("data/testMovement.json", movement);
    std::string list;
    // The separator depends on whether the list is still empty: {"A", "B"} gives two quoted paths
    // with one comma between them, and an empty vector gives the valid JSON array [].
    for (const std::string& w : startingWeapons)
        list += (list.empty() ? "\"" : ", \"") + std::string("data/weapons/test") + w + ".json\"";
    // An empty startingWeapon becomes a JSON null instead of a path. The name is not checked
    // against the list, which lets a test choose a starting weapon the player does not hold.
    WriteAsset("data/testCharacter.json",
               R"({ "playerCharacterName": "Tester", "playerPrefab": "templates/testPlayer.json",
                    "playerHealthAmount": 10, "startingWeapon": )" +
                   (startingWeapon.empty() ? std::string("null")
                                           : "\"data/weapons/test" + startingWeapon + ".json\"") +
                   R"(, "startingWeaponList": [)" + list + "] }");
    const PlayerDetailsSO* details = Assets::Load<PlayerDetailsSO>("data/testCharacter.json");
    // An ASSERT macro cannot be used in a function that returns a value, so this records the
    // failure and the next line leaves. A missing prefab returns null with no failure recorded
    // here, which is why callers assert on the result.
    EXPECT_NE(details, nullptr);
    if (!details || !details->playerPrefab) return nullptr;
    Entity* e = world.Instantiate(*details->playerPrefab, Vector3(position), 0);
    player = e->GetComponent<Player>();
    control = e->GetComponent<PlayerControl>();
    // The template does not name the probe, so it is added by type. Keep it ahead of Initialize: a
    // probe added afterwards could not record anything raised during that call.
    probe = e->AddComponent<RequestProbe>();
    player->Initialize(details);
    return player;
}

// The order matters: BeginFrame moves the old state on, the callback then sets this frame's input,
// and Tick consumes it. An empty function means no new input; it is tested first because calling
// an empty std::function throws.
void PlayerTest::Frame(const std::function<void(InputState&)>& input) {
    InputState& state = world.input();
    state.BeginFrame();
    if (input) input(state);
    world.Tick(kFrame);
}

// Runs the same callback before every tick, so whatever it sets is set again each time. Five
// frames advance the world by 0.1 s; a count of zero or less does nothing.
void PlayerTest::Frames(int n, const std::function<void(InputState&)>& input) {
    for (int i = 0; i < n; ++i)
        Frame(input);
}

// The size is the full extent, so a wall at (2, 0) of size (1, 4) covers x from 1.5 to 2.5 and y
// from -2 to 2. It gets a collider but no Rigidbody2D.
Entity* PlayerTest::Wall(Vector2 position, Vector2 size) {
    Entity* wall = world.CreateEntity("Wall");
    wall->transform().SetPosition(Vector3(position));
    auto* box = wall->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    return wall;
}

}  // namespace mh::test
