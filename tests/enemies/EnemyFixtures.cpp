/*
 * Builds the small world that enemy tests run in and records what an enemy raises there. The
 * EnemyTest constructor writes the shared JSON assets and sets up a switched-off GameManager with
 * its player. A test then calls MakeRoom to turn text rows into the current room, MakeDetails to
 * write an asset that refers to the shared files, and MakeEnemy to instantiate the template and
 * initialise the enemy from those details. EnemyProbe listens to the events on that enemy's
 * entity, and its lists fill as the test ticks frames. FrameAction lets InFrame run a test's code
 * inside a tick.
 */
#include "EnemyFixtures.h"

#include <algorithm>
#include <utility>

#include "core/Settings.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "flow/GameManager.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"

namespace mh::test {

namespace {

// Everything an enemy template may carry, without drawing anything but its one sprite.
constexpr const char* kEnemyTemplate = R"({
  "name": "TestEnemy", "layer": "Enemy",
  "components": [
    { "type": "Rigidbody2D", "fields": { "bodyType": "Dynamic", "freezeRotation": true } },
    { "type": "CircleCollider2D", "fields": { "radius": 0.25 } },
    { "type": "PolygonCollider2D", "fields": { "isTrigger": true,
        "points": [[-0.3, -0.4], [0.3, -0.4], [0.3, 0.4], [-0.3, 0.4]] } },
    { "type": "SpriteRenderer", "fields": { "sprite": "sprites/enemies/skeleton_idle_down_0.json" } },
    { "type": "Animator", "fields": { "controller": "animation/enemies/Skeleton.json" } },
    { "type": "HealthEvent" }, { "type": "DestroyedEvent" }, { "type": "MovementToPositionEvent" },
    { "type": "IdleEvent" }, { "type": "AimWeaponEvent" }, { "type": "FireWeaponEvent" },
    { "type": "SetActiveWeaponEvent" }, { "type": "WeaponFiredEvent" }, { "type": "ReloadWeaponEvent" },
    { "type": "Health" }, { "type": "Destroyed" }, { "type": "MaterializeEffect" }, { "type": "Enemy" },
    { "type": "EnemyMovementAI", "fields": { "movementDetails": "data/testEnemyMovement.json" } },
    { "type": "MovementToPosition" }, { "type": "Idle" }, { "type": "AnimateEnemy" },
    { "type": "ActiveWeapon", "fields": { "weaponShootPosition": "ShootPosition" } },
    { "type": "FireWeapon" },
    { "type": "EnemyWeaponAI", "fields": { "layerMask": ["Player", "Collision"],
        "weaponShootPosition": "ShootPosition" } }
  ],
  "children": [ { "name": "ShootPosition" } ]
})";

// Fires on every request (no cool-down) a shot that spawns nothing, so each accepted request shows as
// one announcement; range 10.
constexpr const char* kWeapon =
    R"({ "weaponName": "Test wand", "weaponCurrentAmmo": "data/testEnemyAmmo.json",
  "hasInfiniteAmmo": true, "hasInfiniteClipCapacity": true, "weaponFireRate": 0, "weaponPrechargeTime": 0 })";
constexpr const char* kAmmo = R"({ "ammoName": "Test hex", "ammoRange": 10 })";
// Runs its work once, in its first Update, and goes.
class FrameAction : public Component {
public:
    std::function<void()> work;
    void Update() override {
        // The exchange empties work before calling it, so the function cannot run a second time
        // from here. An empty function is skipped, because calling one would throw
        // std::bad_function_call.
        if (work) std::exchange(work, {})();
        world().Destroy(this);
    }
};

// Both limits are equal, so a speed chosen between them is exactly 6. Tests that expect a move
// speed of 6 or an animation speed of 2 rest on this.
constexpr const char* kMovement = R"({ "minMoveSpeed": 6, "maxMoveSpeed": 6 })";

}  // namespace

// --- Probe ----------------------------------------------------------------------------------------------

void EnemyProbe::OnCreate() {
    // The pointers are looked up once, so the event components must be on the entity before the
    // probe is added.
    aim_ = GetComponent<AimWeaponEvent>();
    fire_ = GetComponent<FireWeaponEvent>();
    fired_ = GetComponent<WeaponFiredEvent>();
    move_ = GetComponent<MovementToPositionEvent>();
    idle_ = GetComponent<IdleEvent>();
    destroyed_ = GetComponent<DestroyedEvent>();
}

// An event that the entity lacks is skipped and its list stays empty.
void EnemyProbe::OnEnable() {
    if (aim_) aim_->OnWeaponAim.Subscribe(this, &EnemyProbe::OnAim);
    if (fire_) fire_->OnFireWeapon.Subscribe(this, &EnemyProbe::OnFire);
    if (fired_) fired_->OnWeaponFired.Subscribe(this, &EnemyProbe::OnFired);
    if (move_) move_->OnMovementToPosition.Subscribe(this, &EnemyProbe::OnMove);
    if (idle_) idle_->OnIdle.Subscribe(this, &EnemyProbe::OnIdle);
    if (destroyed_) destroyed_->OnDestroyed.Subscribe(this, &EnemyProbe::OnDestroyed);
}

// Each Unsubscribe repeats the object and method of its Subscribe in OnEnable. A handler added
// there needs its partner here, or the probe would go on recording while disabled.
void EnemyProbe::OnDisable() {
    if (aim_) aim_->OnWeaponAim.Unsubscribe(this, &EnemyProbe::OnAim);
    if (fire_) fire_->OnFireWeapon.Unsubscribe(this, &EnemyProbe::OnFire);
    if (fired_) fired_->OnWeaponFired.Unsubscribe(this, &EnemyProbe::OnFired);
    if (move_) move_->OnMovementToPosition.Unsubscribe(this, &EnemyProbe::OnMove);
    if (idle_) idle_->OnIdle.Unsubscribe(this, &EnemyProbe::OnIdle);
    if (destroyed_) destroyed_->OnDestroyed.Unsubscribe(this, &EnemyProbe::OnDestroyed);
}

// Both ends are included, so passing the same frame twice asks about that one frame. Repeats
// count: frames {10, 10, 70} with the range 10 to 10 give 2.
size_t EnemyProbe::CountIn(const std::vector<uint64_t>& frames, uint64_t first, uint64_t last) const {
    return size_t(
        std::count_if(frames.begin(), frames.end(), [&](uint64_t f) { return f >= first && f <= last; }));
}

void EnemyProbe::OnAim(AimWeaponEvent&, const AimWeaponEventArgs& args) {
    // Frame and arguments are pushed together, so aims[i] and aimArgs[i] describe the same event.
    // OnMove keeps the same pairing.
    aims.push_back(Time::FrameCount());
    aimArgs.push_back(args);
}
// Records the request alone; the shot that may follow is recorded by OnFired. Keeping two lists
// lets a test see a request that led to no shot, or a delay between the two.
void EnemyProbe::OnFire(FireWeaponEvent&, const FireWeaponEventArgs&) {
    fireRequests.push_back(Time::FrameCount());
}
void EnemyProbe::OnFired(WeaponFiredEvent&, const WeaponFiredEventArgs&) {
    shots.push_back(Time::FrameCount());
}
void EnemyProbe::OnMove(MovementToPositionEvent&, const MovementToPositionArgs& args) {
    moves.push_back(Time::FrameCount());
    moveArgs.push_back(args);
}
void EnemyProbe::OnIdle(IdleEvent&) {
    idles.push_back(Time::FrameCount());
}
void EnemyProbe::OnDestroyed(DestroyedEvent&, const DestroyedEventArgs& args) {
    // Only the arguments are stored, so a test can count destructions and read their points, but
    // not their frames.
    destroyed.push_back(args);
}

// --- Fixture ----------------------------------------------------------------------------------------------

EnemyTest::EnemyTest() {
    ComponentRegistry::Instance().Register<EnemyProbe>("EnemyProbe");
    ComponentRegistry::Instance().Register<FrameAction>("EnemyTestFrameAction");
    // 1/64 is a power of two, so a float holds it exactly and adding it up brings no rounding: 64
    // frames make exactly 1 s. It must equal the step that Frame passes to Tick.
    world.time().fixedDeltaTime = kFrame;
    // The files refer to each other by path: the template names the movement file, the weapon
    // names the ammo file, and MakeDetails names the template and the weapon. A path changed here
    // must be changed in those strings too.
    WriteAsset("templates/testEnemy.json", kEnemyTemplate);
    WriteAsset("data/testEnemyWeapon.json", kWeapon);
    WriteAsset("data/testEnemyAmmo.json", kAmmo);
    WriteAsset("data/testEnemyMovement.json", kMovement);

    gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
    // Switched off, it builds no level of its own; it still made the player and holds the current room.
    gameManager->SetEnabled(false);
    gameManager->gameState = GameState::playingLevel;
    player = gameManager->GetPlayer();
    // ASSERT_NE cannot be used in a constructor, so a null player is reported and the test body
    // still runs. PutPlayer tolerates the null.
    EXPECT_NE(player, nullptr);
}

EnemyTest::~EnemyTest() = default;

// This advances the world by one frame, which tests that count frames must allow for. fn has run
// by the time it returns, so a lambda may capture the test's locals by reference.
void EnemyTest::InFrame(std::function<void()> fn) {
    Entity* e = world.CreateEntity("FrameAction");
    e->AddComponent<FrameAction>()->work = std::move(fn);
    Frame();
}

// The returned reference is to the fixture's single room_, so a second call changes what an
// earlier reference shows.
Room& EnemyTest::MakeRoom(const RoomPlan& plan) {
    const int height = int(plan.rows.size());
    // The first row sets the width, and the loop below reads that many characters from each row
    // unchecked, so no row may be shorter. An empty plan gives a room of 0 by 0.
    const int width = height ? int(plan.rows.front().size()) : 0;
    roomEntity_ = world.CreateEntity("Room");
    Grid* grid = roomEntity_->AddComponent<Grid>();
    InstantiatedRoom* instantiatedRoom = roomEntity_->AddComponent<InstantiatedRoom>();
    instantiatedRoom->grid = grid;
    spawnCells_.clear();
    // Columns are the outer loop, so cell (x, y) lands at index x * height + y in both grids. In a
    // room ten rows high, cell (12, 6) is entry 126; tests that edit a grid directly use the same
    // formula.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // Rows are written top first while y grows upwards, so the row index is flipped: with
            // three rows, y = 0 reads rows[2].
            const char c = plan.rows[size_t(height - 1 - y)][size_t(x)];
            // A wall is 0 only in this grid and a prop is 0 only in the obstacle grid, so a reader
            // needs both to tell whether a cell is free.
            instantiatedRoom->aStarMovementPenalty.push_back(
                c == '#' ? 0 : Settings::defaultAStarMovementPenalty);
            instantiatedRoom->aStarItemObstacles.push_back(c == 'o' ? 0
                                                                    : Settings::defaultAStarMovementPenalty);
            // Spawn cells are stored in template coordinates: an 's' at column 3, row 1 with lower
            // bounds (10, 5) becomes (13, 6).
            if (c == 's') spawnCells_.push_back({x + plan.lowerBounds.x, y + plan.lowerBounds.y});
        }
    }
    room_ = Room{};
    room_.id = "test room";
    room_.lowerBounds = room_.templateLowerBounds = plan.lowerBounds;
    // The upper bounds are the last cell inside the room, hence the minus 1: six columns from 0
    // end at 5.
    room_.upperBounds =
        room_.templateUpperBounds = {plan.lowerBounds.x + width - 1, plan.lowerBounds.y + height - 1};
    room_.spawnPositionArray = spawnCells_;
    room_.instantiatedRoom = instantiatedRoom;
    instantiatedRoom->room = &room_;
    // Comes last, so that the room is complete, with bounds, spawn cells and grids, when it
    // becomes current.
    gameManager->SetCurrentRoom(&room_);
    return room_;
}

void EnemyTest::PutPlayer(Vector3 position) {
    if (player) player->transform().SetPosition(position);
}

const EnemyDetailsSO* EnemyTest::MakeDetails(const std::string& fields) {
    // The counter gives each call its own file, so details made earlier in the same test are not
    // overwritten.
    const std::string path = "data/testEnemy" + std::to_string(++details_) + ".json";
    std::string text =
        R"({ "enemyName": "Tester", "enemyPrefab": "templates/testEnemy.json", "chaseDistance": 50,
        "enemyStandardMaterial": "materials/Lit.json", "enemyMaterializeTime": 0.015625,
        "enemyMaterializeShader": "Sprites/Materialize", "enemyMaterializeColor": [2, 1, 1, 1],
        "enemyWeapon": "data/testEnemyWeapon.json",
        "firingIntervalMin": 1, "firingIntervalMax": 1, "firingDurationMin": 1, "firingDurationMax": 1)";
    // The given fields come after the defaults, so an overridden key stands twice in the object
    // and the later value has to win. Pass the fields without outer braces or a leading comma.
    if (!fields.empty()) text += ", " + fields;
    text += " }";
    WriteAsset(path, text);
    const EnemyDetailsSO* details = Assets::Load<EnemyDetailsSO>(path);
    EXPECT_NE(details, nullptr) << path;
    return details;
}

Enemy* EnemyTest::MakeEnemy(const EnemyDetailsSO* details, Vector3 position, int spawnNumber,
                            const DungeonLevelSO* level) {
    // ASSERT macros need a function returning void, so failures here are recorded by hand and
    // answered with nullptr, which the caller has to check.
    if (!details || !details->enemyPrefab) {
        ADD_FAILURE() << "no enemy template";
        return nullptr;
    }
    Entity* entity = world.Instantiate(*details->enemyPrefab, position, 0);
    Enemy* enemy = entity->GetComponent<Enemy>();
    EXPECT_NE(enemy, nullptr);
    if (!enemy) return nullptr;
    // Added after Instantiate, when the template's event components exist, and before
    // EnemyInitialization, so that events raised during initialisation are recorded as well.
    entity->AddComponent<EnemyProbe>();
    enemy->EnemyInitialization(details, spawnNumber, level);
    return enemy;
}

EnemyProbe* EnemyTest::ProbeOf(Enemy* enemy) {
    return enemy ? enemy->GetComponent<EnemyProbe>() : nullptr;
}

Entity* EnemyTest::MakeWall(Vector2 position, Vector2 size) {
    Entity* wall = world.CreateEntity("Wall");
    // The template's EnemyWeaponAI lists this layer in its layerMask beside Player.
    wall->SetLayer(Layers::NameToLayer("Collision"));
    wall->transform().SetPosition(Vector3(position));
    wall->AddComponent<BoxCollider2D>()->SetSize(size);
    return wall;
}

}  // namespace mh::test
