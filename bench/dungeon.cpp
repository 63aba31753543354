// The dungeon build: every level built for 1,000 seeds, and a graph that can never be placed, which runs
// the full 10 × 1001 attempts. A level's build is timed as the game runs it: the layout, then the room
// entities made from the room templates (tile layers filled, walls merged into colliders, path grids,
// doors), and the previous layout's entities destroyed on the way. Per level: mean_ms and worst_ms per
// build, mean_attempts, and mean_rooms made.
//
// Targets on one core: a mean build of every level at most 1 ms, the impossible graph under 50 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/GameTypes.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomNodeTypeListSO.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"

namespace mh {
namespace {

using Clock = std::chrono::steady_clock;

void Setup() {
    static bool done = false;
    if (done) return;
    RegisterGameTypes();
    ConfigureAssetRoots();
    done = true;
}

void BM_BuildLevel(benchmark::State& state) {
    Setup();
    LogCapture quiet;
    const DungeonLevelSO* level = Assets::Load<DungeonLevelSO>(DungeonLevelPath(int(state.range(0))));
    if (!level) {
        state.SkipWithError("the level does not load");
        return;
    }
    World world;
    DungeonBuilder* builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    constexpr int kSeeds = 1000;
    double worst = 0, total = 0, attempts = 0, rooms = 0;
    int failed = 0;
    for (auto _ : state) {
        worst = total = attempts = rooms = 0;
        failed = 0;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            Random::InitState(uint64_t(seed));
            auto start = Clock::now();
            bool built = builder->GenerateDungeon(level);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            world.Flush();  // the previous layout's entities go at the end of the frame
            failed += !built;
            total += seconds;
            worst = std::max(worst, seconds);
            attempts += builder->buildAttemptCount;
            rooms += double(builder->dungeonBuilderRoomDictionary.size());
        }
    }
    state.counters["mean_ms"] = total / kSeeds * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["mean_attempts"] = attempts / kSeeds;
    state.counters["mean_rooms"] = rooms / kSeeds;
    state.counters["failed"] = failed;
    state.SetLabel(level->levelName);
}
BENCHMARK(BM_BuildLevel)->DenseRange(1, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The entrance has four doorways and five corridors to place: every attempt places four and fails.
void BM_ImpossibleGraph(benchmark::State& state) {
    Setup();
    LogCapture quiet;
    const DungeonLevelSO* real = Assets::Load<DungeonLevelSO>(DungeonLevelPath(1));
    const auto* types = Assets::Load<RoomNodeTypeListSO>("data/dungeon/RoomNodeTypeList.json");
    if (!real || !types) {
        state.SkipWithError("the content does not load");
        return;
    }
    const RoomNodeTypeSO* entrance = nullptr;
    const RoomNodeTypeSO* corridor = nullptr;
    for (const RoomNodeTypeSO* t : types->list) {
        if (t->isEntrance && !entrance) entrance = t;
        if (t->isCorridor && !corridor) corridor = t;
    }
    RoomNodeGraphSO graph;
    RoomNodeSO& hub = graph.roomNodeList.emplace_back();
    hub.id = "entrance";
    hub.roomNodeType = entrance;
    for (int i = 1; i <= 5; ++i)
        hub.childRoomNodeIDList.push_back("corridor" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) {
        RoomNodeSO& c = graph.roomNodeList.emplace_back();
        c.id = "corridor" + std::to_string(i);
        c.roomNodeType = corridor;
        c.parentRoomNodeIDList = {"entrance"};
    }
    graph.LoadRoomNodeDictionary();
    DungeonLevelSO level;
    level.levelName = "Impossible";
    level.roomTemplateList = real->roomTemplateList;
    level.roomNodeGraphList = {&graph};

    World world;
    DungeonBuilder* builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    uint64_t seed = 1;
    for (auto _ : state) {
        Random::InitState(seed++);
        if (builder->GenerateDungeon(&level)) state.SkipWithError("the impossible graph was built");
    }
    state.counters["attempts"] = builder->buildAttemptCount;
}
BENCHMARK(BM_ImpossibleGraph)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mh

BENCHMARK_MAIN();
