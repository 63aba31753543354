/*
 * Runs an enemy spawner and a game manager in a small test world and records when enemies appear,
 * what points are scored and when a room is cleared. UseRoom builds the room and gives it its
 * tables, and Enter then announces that room, so UseRoom must come first. Enter and Kill act from
 * a short-lived entity's update, which puts their effects inside a counted frame, and each uses up
 * one frame. The remaining helpers read the state of the same spawner and room.
 */
#include "FightFixtures.h"

#include "combat/Health.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemySpawner.h"
#include "flow/GameManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "rooms/Door.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/StandaloneRoom.h"

namespace mh::test {

namespace {
// The health row in kGruntDetails repeats this path; the two must stay equal for the grunt's
// health of 1 to apply to the level in use.
constexpr const char* kLevel1 = "data/dungeon/levels/Level1.json";

constexpr const char* kGruntTemplate = R"({
  "name": "Grunt", "layer": "Enemy",
  "components": [
    { "type": "HealthEvent" },
    { "type": "Health" },
    { "type": "DestroyedEvent" },
    { "type": "Destroyed" },
    { "type": "Enemy" }
  ]
})";

constexpr const char* kGruntDetails = R"({
  "enemyName": "Grunt",
  "enemyPrefab": "templates/testGrunt.json",
  "enemyHealthDetailsArray": [ { "dungeonLevel": "data/dungeon/levels/Level1.json", "enemyHealthAmount": 1 } ]
})";
}  // namespace

SpawnerTest::SpawnerTest() {
    ComponentRegistry::Instance().Register<FrameHook>("FrameHook");
    world.time().fixedDeltaTime = kFrame;
    // Both files must be written before the grunt is loaded, as its details name the template.
    WriteAsset("templates/testGrunt.json", kGruntTemplate);
    WriteAsset("data/testGrunt.json", kGruntDetails);
    level = Assets::Load<DungeonLevelSO>(kLevel1);
    grunt = Assets::Load<EnemyDetailsSO>("data/testGrunt.json");
    // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and cannot
    // be used in a constructor.
    EXPECT_NE(level, nullptr);
    EXPECT_NE(grunt, nullptr);

    gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
    gameManager->dungeonLevelList = {level};
    spawner = world.CreateEntity("EnemySpawner")->AddComponent<EnemySpawner>();
    hook = world.CreateEntity("Hook")->AddComponent<FrameHook>();
    // Late update comes after the frame's updates, so a spawn made in them is recorded under that
    // same frame. If the counter rises by two in one frame, the frame is listed twice.
    hook->lateUpdate = [this] {
        for (; seenSpawned_ < spawner->enemiesSpawnedSoFar; ++seenSpawned_)
            spawnFrames.push_back(frameCount());
    };
    StaticEventHandler::OnRoomEnemiesDefeated.Subscribe(this, &SpawnerTest::OnRoomEnemiesDefeated);
    StaticEventHandler::OnPointsScored.Subscribe(this, &SpawnerTest::OnPointsScored);
    // The game manager's first frame: no builder, so no level is built and the state is playingLevel.
    Frame();
}

SpawnerTest::~SpawnerTest() {
    // The events are static and outlive the fixture; a handler left behind would be called on a
    // destroyed object in a later test.
    StaticEventHandler::OnRoomEnemiesDefeated.Unsubscribe(this, &SpawnerTest::OnRoomEnemiesDefeated);
    StaticEventHandler::OnPointsScored.Unsubscribe(this, &SpawnerTest::OnPointsScored);
}

void SpawnerTest::OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& args) {
    // The spawner's counters are copied at the moment of the event, so tests can check them as
    // they stood when the room cleared.
    defeated.push_back({args.room, frameCount(), spawner->enemiesSpawnedSoFar, spawner->currentEnemyCount});
}

void SpawnerTest::OnPointsScored(const PointsScoredArgs& args) {
    points.push_back(args.points);
}

Room& SpawnerTest::UseRoom(const char* templatePath, RoomEnemySpawnParameters parameters,
                           std::vector<SpawnableObjectRatio<EnemyDetailsSO>> table) {
    const auto* roomTemplate = Assets::Load<RoomTemplateSO>(templatePath);
    EXPECT_NE(roomTemplate, nullptr) << templatePath;
    room = StandaloneRoom::Create(world, *roomTemplate, true);
    EXPECT_NE(room, nullptr);
    parameters.dungeonLevel = level;
    parameters_ = {parameters};
    // A test that gives no table gets the grunt as the only choice.
    if (table.empty()) table = {{grunt, 1}};
    table_ = {SpawnableObjectsByLevel<EnemyDetailsSO>{level, std::move(table)}};
    room->room.roomLevelEnemySpawnParametersList = parameters_;
    room->room.enemiesByLevelList = table_;
    return room->room;
}

uint64_t SpawnerTest::Enter() {
    uint64_t at = 0;
    Entity* e = world.CreateEntity("Enter");
    auto* enter = e->AddComponent<FrameHook>();
    // The local is captured by reference, which holds because Frame runs the hook before Enter
    // returns. The frame number is taken before the event, so an enemy spawned by the event itself
    // has the frame returned here.
    enter->update = [this, e, &at] {
        at = frameCount();
        StaticEventHandler::CallRoomChangedEvent(&room->room);
        world.Destroy(e);
    };
    Frame();
    return at;
}

std::vector<Enemy*> SpawnerTest::LivingEnemies() const {
    std::vector<Enemy*> out;
    // An enemy whose destruction has been requested can still be found under the spawner, so it is
    // filtered out to keep it from being counted or killed again.
    for (Enemy* enemy : spawner->entity().GetComponentsInChildren<Enemy>())
        if (!enemy->IsDestroyed() && !enemy->IsDestroyRequested()) out.push_back(enemy);
    return out;
}

void SpawnerTest::Kill(Enemy* enemy) {
    Entity* e = world.CreateEntity("Kill");
    auto* kill = e->AddComponent<FrameHook>();
    kill->update = [this, e, enemy] {
        // Damage equal to the current health brings it to zero whatever the enemy started with.
        enemy->health->TakeDamage(enemy->health->currentHealth);
        world.Destroy(e);
    };
    Frame();
}

void SpawnerTest::KillOnSight() {
    // A copy of the recorder is needed: the new hook replaces it, and calling through
    // hook->lateUpdate would call itself without end. Recording runs first, so the spawn is noted
    // before the enemy dies.
    auto record = hook->lateUpdate;
    hook->lateUpdate = [this, record] {
        record();
        for (Enemy* enemy : LivingEnemies())
            enemy->health->TakeDamage(enemy->health->currentHealth);
    };
}

bool SpawnerTest::DoorsLocked() const {
    InstantiatedRoom* r = room->instantiatedRoom;
    // Locked means the room's own collider is off and every door has an enabled one. A single open
    // door gives false, so false alone does not show that all doors are open.
    bool locked = !r->roomCollider->enabled();
    for (Door* door : r->entity().GetComponentsInChildren<Door>())
        locked = locked && door->doorCollider && door->doorCollider->enabled();
    return locked;
}

}  // namespace mh::test
