// Cost of one raise on the event channels: a static channel and an entity event component, with 0, 1 and
// 8 subscribers, next to the same handlers called directly in a loop (the floor any channel sits on).
// The Time column is per raise; "per_raise" says the same and "items_per_second" is raises per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/HealthEvent.h"
#include "core/StaticEventHandler.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace {

using namespace mh;

struct Sink {
    int64_t total = 0;
    void OnPoints(const PointsScoredArgs& args) { total += args.points; }
    void OnHealth(HealthEvent&, const HealthEventArgs& args) {
        total += args.healthAmount + args.damageAmount;
    }
};

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["per_raise"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StaticRaise(benchmark::State& state) {
    std::vector<Sink> sinks(size_t(state.range(0)));
    for (Sink& s : sinks)
        StaticEventHandler::OnPointsScored.Subscribe(&s, &Sink::OnPoints);
    int points = 0;
    for (auto _ : state) {
        StaticEventHandler::CallPointsScoredEvent(points);
        points = (points + 1) & 1023;
    }
    for (Sink& s : sinks) {
        StaticEventHandler::OnPointsScored.Unsubscribe(&s, &Sink::OnPoints);
        benchmark::DoNotOptimize(s.total);
    }
    Report(state);
}
BENCHMARK(BM_StaticRaise)->ArgName("subscribers")->Arg(0)->Arg(1)->Arg(8);

void BM_EntityRaise(benchmark::State& state) {
    World world;
    auto* health = world.CreateEntity("Player")->AddComponent<HealthEvent>();
    std::vector<Sink> sinks(size_t(state.range(0)));
    for (Sink& s : sinks)
        health->OnHealthChanged.Subscribe(&s, &Sink::OnHealth);
    int amount = 0;
    for (auto _ : state) {
        health->CallHealthChangedEvent(float(amount) / 20.f, amount, 1);
        amount = (amount + 1) & 15;
    }
    for (Sink& s : sinks)
        benchmark::DoNotOptimize(s.total);
    Report(state);
}
BENCHMARK(BM_EntityRaise)->ArgName("subscribers")->Arg(0)->Arg(1)->Arg(8);

// Baseline: the same work without a channel, the handlers called one after another through the objects.
void BM_DirectCalls(benchmark::State& state) {
    std::vector<Sink> sinks(size_t(state.range(0)));
    int points = 0;
    for (auto _ : state) {
        const PointsScoredArgs args{.points = points};
        for (Sink& s : sinks)
            s.OnPoints(args);
        benchmark::ClobberMemory();
        points = (points + 1) & 1023;
    }
    for (Sink& s : sinks)
        benchmark::DoNotOptimize(s.total);
    Report(state);
}
BENCHMARK(BM_DirectCalls)->ArgName("subscribers")->Arg(1)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
