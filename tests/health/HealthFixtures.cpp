/*
 * Sets up the world of the health tests and makes its actors. The constructor fixes the physics
 * step and writes the target and dealer templates, which MakeTarget and MakeDealer instantiate and
 * then adjust, while MakeCharacter writes a details asset and initialises a player from it.
 * InFrame hands its function to a component that runs it once in Update, then ticks the world.
 * HealthListener stores each announcement with the current world's frame count.
 */
#include "HealthFixtures.h"

#include <utility>

#include "combat/DealContactDamage.h"
#include "combat/Health.h"
#include "combat/ReceiveContactDamage.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "player/PlayerDetailsSO.h"

namespace mh::test {

namespace {

// Runs its work once, in its first Update, and goes.
class FrameAction : public Component {
public:
    std::function<void()> work;
    void Update() override {
        // Emptied before the call, so the work cannot run twice.
        if (work) std::exchange(work, {})();
        // Removes the component alone; the entity InFrame made for it stays in the world.
        world().Destroy(this);
    }
};

// The body reaches to x = 0.4 and the gun spans 1.2 to 1.8, so a dealer centred on 2.2, spanning
// 1.7 to 2.7, touches the gun alone.
constexpr const char* kTarget = R"({
  "name": "Target", "layer": "Player",
  "components": [
    { "type": "Rigidbody2D", "fields": { "bodyType": "Kinematic" } },
    { "type": "CircleCollider2D", "fields": { "radius": 0.4 } },
    { "type": "SpriteRenderer" },
    { "type": "HealthEvent" },
    { "type": "Health" },
    { "type": "ReceiveContactDamage" }
  ],
  "children": [
    { "name": "Gun", "layer": "Player", "position": [1.5, 0],
      "components": [ { "type": "BoxCollider2D", "fields": { "isTrigger": true, "size": [0.6, 0.3] } } ] }
  ]
})";

constexpr const char* kDealer = R"({
  "name": "Dealer", "layer": "Enemy",
  "components": [
    { "type": "Rigidbody2D", "fields": { "bodyType": "Kinematic" } },
    { "type": "BoxCollider2D", "fields": { "isTrigger": true, "size": [1, 1] } },
    { "type": "DealContactDamage", "fields": { "contactDamageAmount": 5, "layerMask": ["Player"] } }
  ]
})";

}  // namespace

void HealthListener::OnHealthChanged(HealthEvent& /*healthEvent*/, const HealthEventArgs& args) {
    records.push_back({args, World::Current().time().frameCount});
}

HealthTest::HealthTest() {
    ComponentRegistry::Instance().Register<FrameAction>("FrameAction");
    // Must equal the length Frame passes to Tick. As a power of two, 1/64 adds up in floats
    // without rounding over a test's length.
    world.time().fixedDeltaTime = kFrame;
    WriteAsset("templates/testTarget.json", kTarget);
    WriteAsset("templates/testDealer.json", kDealer);
}

void HealthTest::InFrame(std::function<void()> fn) {
    Entity* e = world.CreateEntity("FrameAction");
    e->AddComponent<FrameAction>()->work = std::move(fn);
    Frame();
}

Player* HealthTest::MakeCharacter(int healthAmount, bool isImmuneAfterHit, float hitImmunityTime) {
    // Counted up so that a second character in one test does not share the first one's details.
    const std::string path = "data/testHero" + std::to_string(++characters_) + ".json";
    WriteAsset(path, R"({ "playerCharacterName": "Tester", "playerPrefab": "templates/player/Rogue.json",
        "playerHealthAmount": )" +
                         std::to_string(healthAmount) + R"(, "isImmuneAfterHit": )" +
                         (isImmuneAfterHit ? "true" : "false") + R"(, "hitImmunityTime": )" +
                         std::to_string(hitImmunityTime) +
                         R"(, "startingWeapon": "data/weapons/Pistol.json",
        "startingWeaponList": ["data/weapons/Pistol.json"] })");
    const PlayerDetailsSO* details = Assets::Load<PlayerDetailsSO>(path);
    EXPECT_NE(details, nullptr);
    // EXPECT lets the function run on, so null is returned here and callers must check for it.
    if (!details || !details->playerPrefab) return nullptr;
    Player* player = world.Instantiate(*details->playerPrefab)->GetComponent<Player>();
    EXPECT_NE(player, nullptr);
    if (player) player->Initialize(details);
    return player;
}

Entity* HealthTest::MakeTarget(Vector2 position, int startingHealth, int receiverAmount) {
    const Prefab* prefab = Assets::Load<Prefab>("templates/testTarget.json");
    EXPECT_NE(prefab, nullptr);
    if (!prefab) return nullptr;
    Entity* target = world.Instantiate(*prefab, Vector3(position), 0);
    target->GetComponent<Health>()->SetStartingHealth(startingHealth);
    // With a dealer of 5, an amount of 0 here lets the 5 through, while 2 makes each touch cost 2.
    target->GetComponent<ReceiveContactDamage>()->contactDamageAmount = receiverAmount;
    return target;
}

Entity* HealthTest::MakeDealer(Vector2 position, int amount) {
    const Prefab* prefab = Assets::Load<Prefab>("templates/testDealer.json");
    EXPECT_NE(prefab, nullptr);
    if (!prefab) return nullptr;
    Entity* dealer = world.Instantiate(*prefab, Vector3(position), 0);
    dealer->GetComponent<DealContactDamage>()->contactDamageAmount = amount;
    return dealer;
}

}  // namespace mh::test
