// One frame of a world holding 1,000 entities, each with one component whose Update does nothing: the
// runtime's own cost per entity and frame (start list, physics-step loop, Update and LateUpdate walks,
// routine and delayed-call passes, end-of-frame checks).

#include <benchmark/benchmark.h>

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace {

class Idle : public mh::Component {
public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

void BM_FrameOfIdleEntities(benchmark::State& state) {
    const int count = int(state.range(0));
    mh::LogCapture quiet;
    mh::World world;
    for (int i = 0; i < count; ++i)
        world.CreateEntity("Idle")->AddComponent<Idle>();
    world.Tick(1.f / 60);  // every Start out of the way
    for (auto _ : state)
        world.Tick(1.f / 60);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["ns_per_entity"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfIdleEntities)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
