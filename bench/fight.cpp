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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameTypes.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/FireWeapon.h"
#include "combat/Health.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/FireWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/WeaponFiredEvent.h"
#include "dungeon/RoomTemplateSO.h"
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
#include "platform/ui/UiDrawList.h"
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

}  // namespace
}  // namespace mh

BENCHMARK_MAIN();
