// A fight in the largest room, one 1/60 s frame per iteration: World::Tick, then the draw lists of every
// camera (the camera passes and the sprite batcher, as the GLES renderer builds them, without a device).
//
// The room (rooms/BossRoom_B.tmj, every doorway walled up) is set up as the game sets up a room, with the
// physics layers of assets/data/physics/layers.json. Thirty target dummies (templates/combat/
// TargetDummy.json: a kinematic body on the Enemy layer with Health and a health bar) stand on its floor
// among armed shooters on the Player layer (the player's ammunition flies through them). Each shooter holds a
// submachine gun (data/weapons/SMG.json as authored: fire rate, clip, reload; only its reserve never runs
// out) and keeps its trigger held while its aim sweeps to and fro across the room, so its FireWeapon fires
// real pooled ammunition (templates/ammo/PlayerBullet.json: a kinematic trigger with a sprite and a trail),
// with the muzzle effect and the firing sound; each piece flies until it hits a wall or a dummy (the hit
// effect from the pool, the damage) or runs out of range. Each shooter starts part way through its clip and
// its fire rate, as in a fight that has gone on for a while.
//
// Arguments: the number of shooters and whether they fire. 125 shooters keep about 300 pieces in flight;
// 30 keep about 75; 125 that do not fire are the same scene with no pieces.
//
// Counters, per frame: sim_median_ms and sim_p99_ms (World::Tick), draw_median_ms and draw_p99_ms (every
// camera's draw list), live_pieces, shots, trigger_pairs (trigger pairs called by the physics),
// dummy_hits, hit_effects and sounds (in play), draw_calls, sim_allocations and draw_allocations (operator
// new calls during the ticks and the draw lists); sim_allocations_per_shot over the whole run.
//
// Goals on the development machine: sim median ≤ 0.5 ms and p99 ≤ 1 ms, draw ≤ 1 ms, no allocation per
// shot.
//
// BM_BusyFight is the busy fight with enemies: the game scene (level 1, a fixed seed) with the player in
// the level's largest room that holds enemies, 30 enemies of the room's own table chasing the player
// along A* paths and rebuilding them on their frame slots, shooters at the walls (as above) that keep
// about 300 pieces of ammunition in the air, the enemies' own shots, contact damage and the sounds of it
// all. The player walks to another open cell of the room every two seconds, so the paths go stale and are
// built anew; nothing dies (every health is raised far beyond what the run takes), so the fight stays as
// busy from start to end. One iteration is one World::Tick, timed on its own. The same fight runs with the
// game's A* and with the literal search that sorts the whole open list at every step (bench/
// LiteralAStar.h, the baseline of bench/astar.cpp) through AStar::placedRoomSearch, three times each, the
// repetitions interleaved; the ratio of the two (medians over the repetitions) is printed after the table.
// Its counters, per frame: sim_median_ms, sim_mean_ms, sim_p99_ms, enemies (alive), live_pieces,
// path_searches, search_ms (time inside the searches), player_damage and sounds. Goal: sim median and
// mean ≤ 1 ms with the game's search.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "LiteralAStar.h"
#include "app/GameTypes.h"
#include "audio/SoundEffect.h"
#include "combat/Ammo.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/FireWeapon.h"
#include "combat/Health.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/FireWeaponEvent.h"
#include "core/PoolManager.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/WeaponFiredEvent.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/AStar.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemySpawner.h"
#include "enemies/RandomSpawnableObject.h"
#include "flow/GameManager.h"
#include "platform/box2d/Box2DPhysics.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteBatcher.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/sdl/CameraPasses.h"
#include "platform/tiles/Grid.h"
#include "platform/ui/UiDrawList.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/StandaloneRoom.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* CountedAllocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Heap allocations made by fn alone.
template <class Fn>
long AllocationsDuring(Fn&& fn) {
    g_allocations = 0;
    g_counting = true;
    fn();
    g_counting = false;
    return g_allocations;
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace mh {
namespace {

constexpr const char* kRoom = "rooms/BossRoom_B.tmj";
constexpr int kDummies = 30;
constexpr float kFrame = 1.f / 60;
constexpr int kSettleFrames = 300;
constexpr int kMeasuredFrames = 3000;
// The game's low-resolution picture, texels.
constexpr int kPictureWidth = 320, kPictureHeight = 180;

// The bench's own templates and data, written into a scratch folder that comes first among the roots.
constexpr const char* kManagers = R"({
  "name": "FightManagers",
  "components": [
    { "type": "PoolManager", "fields": { "poolArray": [
        { "poolSize": 1000, "prefab": "templates/ammo/PlayerBullet.json", "componentType": "Ammo" },
        { "poolSize": 64, "prefab": "templates/effects/AmmoHitEffect.json", "componentType": "AmmoHitEffect" },
        { "poolSize": 40, "prefab": "templates/effects/WeaponShootEffect.json",
          "componentType": "WeaponShootEffect" },
        { "poolSize": 16, "prefab": "templates/sounds/SoundEffect.json", "componentType": "SoundEffect" } ] } },
    { "type": "SoundEffectManager" }
  ]
})";

constexpr const char* kShooter = R"({
  "name": "FightShooter", "layer": "Player",
  "components": [
    { "type": "FireWeaponEvent" }, { "type": "ReloadWeaponEvent" }, { "type": "WeaponFiredEvent" },
    { "type": "WeaponReloadedEvent" }, { "type": "SetActiveWeaponEvent" },
    { "type": "ActiveWeapon", "fields": {
        "weaponSpriteRenderer": "Weapon", "weaponShootPosition": "Weapon/ShootPosition", "weaponEffectPosition": "Weapon/EffectPosition" } },
    { "type": "FireWeapon" }, { "type": "ReloadWeapon" }, { "type": "FightTrigger" }
  ],
  "children": [
    { "name": "Weapon", "layer": "Player", "position": [0.4, 0],
      "components": [ { "type": "SpriteRenderer", "fields": { "sortingLayerName": "Instances" } } ],
      "children": [ { "name": "ShootPosition", "position": [0.3, 0] },
                    { "name": "EffectPosition", "position": [0.35, 0] } ] }
  ]
})";

struct FightStats {
    long shots = 0;
};

// Holds the trigger of its entity's weapon every frame while told to, its aim sweeping to and fro across
// the direction it faces.
class FightTrigger : public Component {
public:
    static inline FightStats* stats = nullptr;
    static inline bool firing = false;
    float facing = 0;  // degrees
    float sweep = 70;  // degrees to either side
    float phase = 0;
    float sweepsPerSecond = 0.3f;

    void OnCreate() override {
        event_ = GetComponent<FireWeaponEvent>();
        fired_ = GetComponent<WeaponFiredEvent>();
    }
    void OnEnable() override { fired_->OnWeaponFired.Subscribe(this, &FightTrigger::OnFired); }
    void OnDisable() override { fired_->OnWeaponFired.Unsubscribe(this, &FightTrigger::OnFired); }
    void Update() override {
        if (!firing) {
            held_ = false;
            return;
        }
        phase = std::fmod(phase + sweepsPerSecond * Time::DeltaTime(), 1.f);
        float aimAngle = facing + sweep * std::sin(phase * 6.2831853f);
        float radians = aimAngle * math::kDegToRad;
        Vector3 aim{std::cos(radians) * 4, std::sin(radians) * 4, 0};
        event_->CallFireWeaponEvent(true, held_, AimDirection::Right, aimAngle, aimAngle, aim);
        held_ = true;
    }

private:
    void OnFired(WeaponFiredEvent&, const WeaponFiredEventArgs&) {
        if (stats) ++stats->shots;
    }
    FireWeaponEvent* event_ = nullptr;
    WeaponFiredEvent* fired_ = nullptr;
    bool held_ = false;
};

// A folder of the bench's own assets, gone with the object.
struct ScratchAssets {
    std::filesystem::path root;
    ScratchAssets() {
        root =
            std::filesystem::temp_directory_path() / ("murkhold-bench-fight-" + std::to_string(::getpid()));
        Write("templates/fightManagers.json", kManagers);
        Write("templates/fightShooter.json", kShooter);
        // The submachine gun as authored, with a reserve that lasts the whole run.
        std::ifstream smg(std::filesystem::path(MURKHOLD_SOURCE_ASSETS) / "data/weapons/SMG.json");
        std::string text((std::istreambuf_iterator<char>(smg)), std::istreambuf_iterator<char>());
        if (size_t at = text.find("\"hasInfiniteAmmo\": false"); at != std::string::npos)
            text.replace(at, 24, "\"hasInfiniteAmmo\": true");
        Write("data/weapons/FightSMG.json", text);
    }
    ~ScratchAssets() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

struct Fight {
    LogCapture quiet;
    ScratchAssets scratch;
    World world;
    std::unique_ptr<StandaloneRoom> room;
    SpriteBatcher batcher;
    FightStats stats;
    std::vector<Health*> dummies;
    std::deque<Weapon> weapons;
    int damage = 1;  // of one piece
    std::string error;

    explicit Fight(int shooters) {
        RegisterGameTypes();
        ComponentRegistry::Instance().Register<FightTrigger>("FightTrigger");
        FightTrigger::stats = &stats;
        FightTrigger::firing = false;
        Assets::SetRoots({scratch.root, MURKHOLD_SOURCE_ASSETS, MURKHOLD_BAKED_ASSETS});
        if (!Physics2D::LoadLayerMatrix("data/physics/layers.json")) error = "the layer matrix does not load";
        world.SeedRun(1);
        batcher.SetSortingLayers(SortingLayers::FromAsset());
        const RoomTemplateSO* t = Assets::Load<RoomTemplateSO>(kRoom);
        if (t) room = StandaloneRoom::Create(world, *t, false);
        const Prefab* managers = Assets::Load<Prefab>("templates/fightManagers.json");
        const Prefab* dummy = Assets::Load<Prefab>("templates/combat/TargetDummy.json");
        const Prefab* shooter = Assets::Load<Prefab>("templates/fightShooter.json");
        const WeaponDetailsSO* smg = Assets::Load<WeaponDetailsSO>("data/weapons/FightSMG.json");
        if (!room || !managers || !dummy || !shooter || !smg) {
            error = "the room, the managers, the dummy, the shooter or the weapon does not load";
            return;
        }
        if (smg->weaponCurrentAmmo) damage = std::max(1, smg->weaponCurrentAmmo->ammoDamage);
        world.Instantiate(*managers);
        Vector2Int lo = room->room.templateLowerBounds, hi = room->room.templateUpperBounds;
        Vector3 centre{float(lo.x + hi.x + 1) / 2, float(lo.y + hi.y + 1) / 2, 0};
        AddCameras({centre.x, centre.y, -10});
        world.Tick(kFrame);  // the room's colliders in the simulation, the pools filled

        // The dummies spread over the floor, the shooters on the floor between them.
        std::vector<Vector3> dummyPlaces = FreePlaces(lo, hi, 2, {});
        if (dummyPlaces.size() < size_t(kDummies)) {
            error = "too little free floor for the dummies";
            return;
        }
        std::vector<Vector3> taken;
        for (int i = 0; i < kDummies; ++i) {
            Vector3 at = dummyPlaces[size_t(i) * dummyPlaces.size() / size_t(kDummies)];
            taken.push_back(at);
            Entity* e = world.Instantiate(*dummy, at, 0);
            if (Health* h = e ? e->GetComponent<Health>() : nullptr) dummies.push_back(h);
        }
        std::vector<Vector3> shooterPlaces = FreePlaces(lo, hi, 1, taken);
        if (shooterPlaces.size() < size_t(shooters)) {
            error = "too little free floor for the shooters";
            return;
        }
        for (int i = 0; i < shooters; ++i) {
            Vector3 at = shooterPlaces[size_t(i) * shooterPlaces.size() / size_t(shooters)];
            Entity* e = world.Instantiate(*shooter, at, 0);
            // Each faces across the room, through its middle.
            auto* trigger = e->GetComponent<FightTrigger>();
            Vector3 across = centre - at;
            trigger->facing =
                across.Magnitude() > 1 ? std::atan2(across.y, across.x) * math::kRadToDeg : float(i) * 137.5f;
            trigger->phase = float(i % 10) / 10;
            trigger->sweepsPerSecond = 0.2f + float(i % 7) * 0.05f;
            // Shooters that began together would shoot and reload in step.
            weapons.push_back(Weapon::Create(*smg));
            Weapon& weapon = weapons.back();
            weapon.weaponClipRemainingAmmo = 1 + (i * 7) % std::max(1, smg->weaponClipAmmoCapacity);
            e->GetComponent<SetActiveWeaponEvent>()->CallSetActiveWeaponEvent(&weapon);
            e->GetComponent<FireWeapon>()->fireRateCoolDownTimer = smg->weaponFireRate * float(i % 5) / 5;
        }
        if (dummies.size() != size_t(kDummies)) error = "a dummy has no Health";
    }

    void AddCameras(Vector3 centre) {
        Entity* main = world.CreateEntity("MainCamera");
        main->SetTag("MainCamera");
        main->transform().SetPosition(centre);
        auto* camera = main->AddComponent<Camera>();
        camera->orthographicSize = 5.625f;
        camera->cullingMask = {"Background", "Default", "Instances", "Front", "Effects"};
        Entity* minimap = world.CreateEntity("MinimapCamera");
        minimap->transform().SetPosition(centre);
        auto* mini = minimap->AddComponent<Camera>();
        mini->orthographicSize = 14;
        mini->targetTexture = "Minimap";
        mini->targetSize = {160, 112};
        mini->backgroundColor = {0, 0, 0, 0.85f};
        mini->cullingMask = {"Minimap"};
    }

    // Cell centres `step` cells apart with no wall within 0.8 cells and nothing taken within 1.2.
    std::vector<Vector3> FreePlaces(Vector2Int lo, Vector2Int hi, int step,
                                    const std::vector<Vector3>& taken) {
        LayerMask walls = LayerMask::Named({"Collision"});
        std::vector<Vector3> free;
        for (int y = lo.y + 2; y <= hi.y - 2; y += step)
            for (int x = lo.x + 2; x <= hi.x - 2; x += step) {
                Vector3 p{float(x) + 0.5f, float(y) + 0.5f, 0};
                if (Physics2D::OverlapCircle(p.xy(), 0.8f, walls, false)) continue;
                if (std::any_of(taken.begin(), taken.end(),
                                [&](Vector3 t) { return (t - p).Magnitude() < 1.2f; }))
                    continue;
                free.push_back(p);
            }
        return free;
    }

    // Every camera's draw list; the number of draw calls.
    size_t Draw() {
        size_t calls = 0;
        for (const CameraPass& pass : PlanCameraPasses(world, batcher, kPictureWidth, kPictureHeight)) {
            batcher.Clear();
            batcher.SetFilter(pass.filter);
            batcher.SetAnimationTime(world.time().unscaledTime);
            batcher.AddWorld(world);
            AddWorldText(batcher, world);
            batcher.Build();
            batcher.SetFilter({});
            calls += batcher.batches().size();
            benchmark::DoNotOptimize(batcher.indices().data());
        }
        return calls;
    }

    // Active entities of that name (pooled copies keep their template's name).
    size_t Active(const std::string& name) const {
        size_t n = 0;
        world.ForEachEntity([&](const Entity& e) {
            if (e.activeInHierarchy() && e.name() == name) ++n;
        });
        return n;
    }
    long DamageTaken() const {
        long total = 0;
        for (const Health* h : dummies)
            total += h->GetStartingHealth() - h->currentHealth;
        return total;
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_FightFrame(benchmark::State& state) {
    Fight fight(int(state.range(0)));
    if (!fight.error.empty()) {
        state.SkipWithError(fight.error.c_str());
        return;
    }
    FightTrigger::firing = state.range(1) != 0;
    for (int i = 0; i < kSettleFrames; ++i) {
        fight.world.Tick(kFrame);
        fight.Draw();
    }
    auto* physics = dynamic_cast<Box2DPhysics*>(fight.world.physics());
    std::vector<double> sim, draw;
    sim.reserve(kMeasuredFrames);
    draw.reserve(kMeasuredFrames);
    const long shotsBefore = fight.stats.shots;
    const long damageBefore = fight.DamageTaken();
    const uint64_t pairsBefore = physics ? physics->triggerPairCalls() : 0;
    double live = 0, effects = 0, sounds = 0, calls = 0;
    long simAllocations = 0, drawAllocations = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        Clock::time_point t0, t1, t2;
        simAllocations += AllocationsDuring([&] {
            t0 = Clock::now();
            fight.world.Tick(kFrame);
            t1 = Clock::now();
        });
        drawAllocations += AllocationsDuring([&] {
            calls += double(fight.Draw());
            t2 = Clock::now();
        });
        sim.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.PauseTiming();
        live += double(fight.Active("PlayerBullet"));
        effects += double(fight.Active("AmmoHitEffect"));
        sounds += double(fight.Active("SoundEffect"));
        state.ResumeTiming();
    }
    const double frames = double(sim.size());
    const long shots = fight.stats.shots - shotsBefore;
    state.counters["sim_median_ms"] = Percentile(sim, 0.5);
    state.counters["sim_p99_ms"] = Percentile(sim, 0.99);
    state.counters["draw_median_ms"] = Percentile(draw, 0.5);
    state.counters["draw_p99_ms"] = Percentile(draw, 0.99);
    state.counters["live_pieces"] = live / frames;
    state.counters["shots"] = double(shots) / frames;
    state.counters["trigger_pairs"] =
        physics ? double(physics->triggerPairCalls() - pairsBefore) / frames : 0;
    state.counters["dummy_hits"] = double(fight.DamageTaken() - damageBefore) / fight.damage / frames;
    state.counters["hit_effects"] = effects / frames;
    state.counters["sounds"] = sounds / frames;
    state.counters["draw_calls"] = calls / frames;
    state.counters["sim_allocations_per_shot"] = shots > 0 ? double(simAllocations) / double(shots) : 0;
    state.counters["sim_allocations"] = double(simAllocations) / frames;
    state.counters["draw_allocations"] = double(drawAllocations) / frames;
}
BENCHMARK(BM_FightFrame)
    ->ArgNames({"shooters", "firing"})
    ->Args({125, 0})
    ->Args({30, 1})
    ->Args({125, 1})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

// --- The busy fight with enemies ---------------------------------------------------------------------

constexpr uint64_t kSeed = 5;
constexpr int kEnemies = 30;
constexpr int kGunners = 104;
// The level title holds the player for its first seconds; enemies materialize for up to 2.5 s.
constexpr int kBusySettleFrames = 6 * 60;
constexpr int kBusyMeasuredFrames = 3600;
// Far beyond what the run takes: nobody dies.
constexpr int kEndlessHealth = 100000000;

// The pools of the scene, made large enough for the busy fight (a pool recalls its oldest piece when
// asked for more than it holds).
constexpr int kPoolScale = 24;

// The searches as the enemies call them, counted and timed.
long g_searches = 0;
double g_searchMilliseconds = 0;
template <auto Search>
std::optional<std::stack<Vector3>> Timed(const AStarRoomView& room, Vector3Int from, Vector3Int to) {
    ++g_searches;
    auto t0 = std::chrono::steady_clock::now();
    auto path = Search(room, from, to);
    g_searchMilliseconds +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return path;
}
std::optional<std::stack<Vector3>> HeapSearch(const AStarRoomView& room, Vector3Int from, Vector3Int to) {
    return Timed<static_cast<std::optional<std::stack<Vector3>> (*)(
        const AStarRoomView&, Vector3Int, Vector3Int)>(&AStar::BuildPath)>(room, from, to);
}
std::optional<std::stack<Vector3>> SortEveryStepSearch(const AStarRoomView& room, Vector3Int from,
                                                       Vector3Int to) {
    return Timed<&literal::BuildPath>(room, from, to);
}

bool IsFightRoom(const Room& room) {
    const RoomNodeTypeSO* t = room.roomNodeType;
    return t && !t->isEntrance && !t->isCorridor && !t->isCorridorEW && !t->isCorridorNS && !t->isBossRoom;
}

struct BusyFight {
    LogCapture quiet;
    ScratchAssets scratch;
    FightStats stats;
    World world;
    Room* room = nullptr;
    Player* player = nullptr;
    std::vector<Enemy*> enemies;
    std::deque<Weapon> weapons;
    // Open cells of the room (template cells) the player walks between, and the walk under way.
    std::vector<Vector2Int> openCells;
    std::vector<Vector2> waypoints;
    size_t nextTarget = 0;
    int framesToNextTarget = 0;
    std::string error;

    BusyFight() {
        RegisterGameTypes();
        ComponentRegistry::Instance().Register<FightTrigger>("FightTrigger");
        FightTrigger::stats = &stats;
        FightTrigger::firing = true;
        ConfigureAssetRoots();
        std::vector<std::filesystem::path> roots = Assets::Roots();
        roots.insert(roots.begin(), scratch.root);
        Assets::SetRoots(roots);
        world.SeedRun(kSeed);
        world.LoadScene("MainGameScene");
        PoolManager* pools = PoolManager::Instance();
        if (!pools) {
            error = "the game scene does not load";
            return;
        }
        for (Pool& pool : pools->poolArray)
            pool.poolSize *= kPoolScale;
        Tick();
        Tick();

        GameManager* gm = GameManager::Instance();
        DungeonBuilder* builder = DungeonBuilder::Instance();
        player = gm ? gm->GetPlayer() : nullptr;
        if (!player || !builder) {
            error = "no player or no dungeon";
            return;
        }
        for (Room& r : builder->dungeonBuilderRoomDictionary)
            if (IsFightRoom(r) && !r.spawnPositionArray.empty() && (!room || Area(r) > Area(*room)))
                room = &r;
        if (!room) {
            error = "the level has no room that holds enemies";
            return;
        }
        std::printf(
            "the fight: %s, %d x %d cells\n", room->roomTemplate ? room->roomTemplate->path.c_str() : "?",
            room->upperBounds.x - room->lowerBounds.x + 1, room->upperBounds.y - room->lowerBounds.y + 1);
        // Its own fight is left out: the bench brings the enemies.
        room->isClearedOfEnemies = true;
        InstantiatedRoom* ir = room->instantiatedRoom.Get();
        for (int x = 1; x < ir->gridWidth() - 2; ++x)
            for (int y = 1; y < ir->gridHeight() - 2; ++y)
                if (ir->aStarMovementPenalty[ir->GridIndex(x, y)] != 0)
                    openCells.push_back(Vector2Int{x, y} + room->templateLowerBounds);
        if (openCells.size() < size_t(kEnemies + kGunners)) {
            error = "the room is too small for the fight";
            return;
        }
        player->health->SetStartingHealth(kEndlessHealth);
        Vector2Int first = room->spawnPositionArray.front();
        player->transform().SetPosition(CellCentre(first) + Vector3{0, 0.45f, 0});
        for (int i = 0; i < 30 && gm->GetCurrentRoom() != room; ++i)
            Tick();
        if (gm->GetCurrentRoom() != room) {
            error = "the player never reached the room";
            return;
        }
        MakeEnemies(*gm);
        MakeGunners();
        for (int i = 0; i < kBusySettleFrames; ++i)
            Tick();
    }

    static int Area(const Room& r) {
        return (r.upperBounds.x - r.lowerBounds.x + 1) * (r.upperBounds.y - r.lowerBounds.y + 1);
    }

    Vector3 CellCentre(Vector2Int templateCell) const {
        return room->instantiatedRoom.Get()->grid->GetCellCenterWorld(
            Vector3Int{templateCell.x, templateCell.y, 0});
    }

    // The room's own enemy table for the level, picked as the spawner picks; spread over the open cells
    // and made as the spawner makes them.
    void MakeEnemies(GameManager& gm) {
        EnemySpawner* spawner = EnemySpawner::Instance();
        RandomSpawnableObject<EnemyDetailsSO> picker(room->enemiesByLevelList);
        for (int i = 0; i < kEnemies; ++i) {
            const EnemyDetailsSO* details = picker.GetItem(gm.GetCurrentDungeonLevel());
            if (!details || !details->enemyPrefab) {
                error = "the room's table gives no enemy";
                return;
            }
            Vector2Int cell = openCells[size_t(i) * openCells.size() / size_t(kEnemies)];
            Vector3 at = room->instantiatedRoom.Get()->grid->CellToWorld(Vector3Int{cell.x, cell.y, 0});
            Entity* e =
                world.Instantiate(*details->enemyPrefab, at, 0, spawner ? &spawner->entity() : nullptr);
            Enemy* enemy = e ? e->GetComponent<Enemy>() : nullptr;
            if (!enemy) {
                error = "an enemy cannot be made";
                return;
            }
            enemy->EnemyInitialization(details, i + 1, gm.GetCurrentDungeonLevel());
            enemy->health->SetStartingHealth(kEndlessHealth);
            enemies.push_back(enemy);
        }
    }

    // At open cells near the room's edge, each firing across the room's middle.
    void MakeGunners() {
        const Prefab* gunner = Assets::Load<Prefab>("templates/fightShooter.json");
        const WeaponDetailsSO* smg = Assets::Load<WeaponDetailsSO>("data/weapons/FightSMG.json");
        if (!gunner || !smg) {
            error = "the gunner or its weapon does not load";
            return;
        }
        Vector2Int lo = room->templateLowerBounds, hi = room->templateUpperBounds;
        Vector2 middle{float(lo.x + hi.x + 1) / 2, float(lo.y + hi.y + 1) / 2};
        std::vector<Vector2Int> edge;
        for (Vector2Int c : openCells)
            if (std::min({c.x - lo.x, hi.x - c.x, c.y - lo.y, hi.y - c.y}) <= 3) edge.push_back(c);
        if (edge.size() < size_t(kGunners)) edge = openCells;
        for (int i = 0; i < kGunners; ++i) {
            Vector2Int cell = edge[size_t(i) * edge.size() / size_t(kGunners)];
            Vector3 at = CellCentre(cell);
            Entity* e = world.Instantiate(*gunner, at, 0);
            auto* trigger = e->GetComponent<FightTrigger>();
            Vector2 across = middle - Vector2{float(cell.x) + 0.5f, float(cell.y) + 0.5f};
            trigger->facing = std::atan2(across.y, across.x) * math::kRadToDeg;
            trigger->phase = float(i % 10) / 10;
            trigger->sweepsPerSecond = 0.2f + float(i % 7) * 0.05f;
            // Gunners that began together would shoot and reload in step.
            weapons.push_back(Weapon::Create(*smg));
            Weapon& weapon = weapons.back();
            weapon.weaponClipRemainingAmmo = 1 + (i * 7) % std::max(1, smg->weaponClipAmmoCapacity);
            e->GetComponent<SetActiveWeaponEvent>()->CallSetActiveWeaponEvent(&weapon);
            e->GetComponent<FireWeapon>()->fireRateCoolDownTimer = smg->weaponFireRate * float(i % 5) / 5;
        }
    }

    // The player's walk: to another open cell every two seconds, along its A* path.
    void Steer() {
        Vector2 at = player->GetPlayerPosition().xy();
        if (--framesToNextTarget <= 0) {
            framesToNextTarget = 120;
            nextTarget = (nextTarget + openCells.size() / 2 + 37) % openCells.size();
            waypoints.clear();
            InstantiatedRoom* ir = room->instantiatedRoom.Get();
            Vector3Int from = ir->grid->WorldToCell(Vector3{at.x, at.y - 0.45f, 0});
            Vector2Int to = openCells[nextTarget];
            if (auto path = AStar::BuildPath(*room, from, Vector3Int{to.x, to.y, 0}))
                for (; !path->empty(); path->pop())
                    waypoints.push_back(path->top().xy() + Vector2{0, 0.45f});
        }
        Vector2 stick{};
        while (!waypoints.empty()) {
            Vector2 d = waypoints.front() - at;
            if (d.Magnitude() >= 0.2f) {
                stick = d.Normalized();
                break;
            }
            waypoints.erase(waypoints.begin());
        }
        world.input().SetStick("move", stick, InputSource::Script);
    }

    void Tick() {
        world.input().BeginFrame();
        if (room && player) Steer();
        world.Tick(kFrame);
    }

    int Alive() const {
        int n = 0;
        for (const Enemy* e : enemies)
            n += e->IsDestroyed() ? 0 : 1;
        return n;
    }
    size_t LivePieces() const {
        size_t n = 0;
        for (Ammo* a : world.FindObjectsOfType<Ammo>())
            n += a->entity().activeInHierarchy() ? 1 : 0;
        return n;
    }
    size_t Sounds() const { return world.FindObjectsOfType<SoundEffect>().size(); }
};

void BM_BusyFight(benchmark::State& state) {
    const bool literalSearch = state.range(0) != 0;
    AStar::placedRoomSearch = literalSearch ? &SortEveryStepSearch : &HeapSearch;
    auto fight = std::make_unique<BusyFight>();
    if (!fight->error.empty()) {
        state.SkipWithError(fight->error.c_str());
        AStar::placedRoomSearch = nullptr;
        return;
    }
    std::vector<double> sim;
    sim.reserve(kBusyMeasuredFrames);
    g_searches = 0;
    g_searchMilliseconds = 0;
    const int healthBefore = fight->player->health->currentHealth;
    double pieces = 0, sounds = 0, alive = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        fight->world.input().BeginFrame();
        fight->Steer();
        Clock::time_point t0 = Clock::now();
        fight->world.Tick(kFrame);
        Clock::time_point t1 = Clock::now();
        sim.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        pieces += double(fight->LivePieces());
        sounds += double(fight->Sounds());
        alive += double(fight->Alive());
    }
    const double frames = double(sim.size());
    double total = 0;
    for (double s : sim)
        total += s;
    state.counters["sim_median_ms"] = Percentile(sim, 0.5);
    state.counters["sim_mean_ms"] = total / frames;
    state.counters["sim_p99_ms"] = Percentile(sim, 0.99);
    state.counters["enemies"] = alive / frames;
    state.counters["live_pieces"] = pieces / frames;
    state.counters["path_searches"] = double(g_searches) / frames;
    state.counters["search_ms"] = g_searchMilliseconds / frames;
    state.counters["player_damage"] = double(healthBefore - fight->player->health->currentHealth) / frames;
    state.counters["sounds"] = sounds / frames;
    fight.reset();
    AStar::placedRoomSearch = nullptr;
}

BENCHMARK(BM_BusyFight)
    ->ArgName("sortEveryStep")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kBusyMeasuredFrames)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// Keeps the median over the repetitions of each search, for the ratio printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.args] = run.counters;
    }
    std::map<std::string, benchmark::UserCounters> medians;
};

}  // namespace
}  // namespace mh

int main(int argc, char** argv) {
    using namespace mh;
    Log::SetQuiet(true);
    // The two searches' repetitions take turns, so that a machine busy for a while slows both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto heap = reporter.medians.find("sortEveryStep:0");
    auto sorted = reporter.medians.find("sortEveryStep:1");
    if (heap == reporter.medians.end() || sorted == reporter.medians.end()) return 0;
    std::printf("\nmedians over the repetitions\n%-16s %12s %18s %8s\n", "per frame", "heap",
                "sort every step", "ratio");
    for (const char* c : {"sim_median_ms", "sim_mean_ms", "sim_p99_ms", "search_ms"}) {
        double h = heap->second[c], s = sorted->second[c];
        std::printf("%-16s %9.3f ms %15.3f ms %7.2fx\n", c, h, s, h > 0 ? s / h : 0);
    }
    double mean = heap->second["sim_mean_ms"], median = heap->second["sim_median_ms"];
    std::printf(
        "goal: simulation ≤ 1 ms per frame with the game's search: median %.3f ms, mean %.3f ms: %s\n",
        median, mean, median <= 1 && mean <= 1 ? "met" : "NOT met");
    return 0;
}
