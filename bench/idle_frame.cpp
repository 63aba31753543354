// The idle frame of the game: MainGameScene run headless with nobody at the controls, once the dungeon is
// built and the player stands in the entrance. Measures what every frame costs before anything happens
// (the frame loop with its physics steps and interface input), and the interface's drawing list, which
// the window builds on top of that each frame. Argument 0 plays as on a desktop (the on-screen controls
// hidden), 1 as on a phone (sticks and buttons shown).
//
// Target on one core: the idle frame well under a tenth of a 60 Hz frame (1.6 ms).

#include <benchmark/benchmark.h>

#include "app/GameTypes.h"
#include "app/HeadlessBackend.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawList.h"

namespace mh {
namespace {

constexpr uint64_t kSeed = 1;
constexpr int kSettleFrames = 120;  // the level is built and the entrance faded in

struct IdleGame {
    LogCapture quiet;
    World world;
    HeadlessBackend backend{world};
    bool loaded = false;

    explicit IdleGame(bool touch) {
        RegisterGameTypes();
        ConfigureAssetRoots();
        if (touch) world.input().SetPrimaryDevice(InputDeviceKind::Touch);
        world.SeedRun(kSeed);
        world.LoadScene("MainGameScene");
        loaded = world.GetScene("MainGameScene") != nullptr;
        if (loaded) backend.RunFrames(kSettleFrames);
    }
};

void BM_IdleGameFrame(benchmark::State& state) {
    IdleGame game(state.range(0) != 0);
    if (!game.loaded) {
        state.SkipWithError("MainGameScene does not load");
        return;
    }
    for (auto _ : state)
        game.backend.Frame();
    state.counters["entities"] = double(game.world.entityCount());
}
BENCHMARK(BM_IdleGameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_IdleInterfaceDrawList(benchmark::State& state) {
    IdleGame game(state.range(0) != 0);
    if (!game.loaded) {
        state.SkipWithError("MainGameScene does not load");
        return;
    }
    UiDrawList list;
    for (auto _ : state) {
        list.Build(game.world);
        benchmark::DoNotOptimize(list.quads().data());
    }
    size_t nodes = 0;
    for (const Canvas* canvas : Canvas::RootCanvases(game.world))
        nodes += canvas->Tree()->nodes.size();
    state.counters["nodes"] = double(nodes);
    state.counters["quads"] = double(list.quads().size());
}
BENCHMARK(BM_IdleInterfaceDrawList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mh

BENCHMARK_MAIN();
