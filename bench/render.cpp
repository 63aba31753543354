// The CPU side of a frame's drawing: collecting the world's sprite drawers, sorting them and filling the
// vertex and index buffers (SpriteBatcher). GL submission is not measured here: there is no context in a
// benchmark run; scripts/window-smoke.sh exercises that path.
//
// Counters: draw_calls (batches after merging) and sprites_per_call, which is also the ratio against the
// simple baseline of one draw call per sprite. The tile case draws a level's worth of rooms through one
// camera: tiles (quads emitted) against all_tiles, the baseline of drawing every cell of every layer.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatcher.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tile.h"
#include "platform/tiles/Tilemap.h"

namespace mh {
namespace {

// A world of sprites from one 256 × 256 atlas (16 × 16 pictures), scattered over a 100 × 60 cell area,
// some of them turned and flipped as a busy room would have them.
struct SpriteField {
    World world;
    std::vector<Sprite> sprites;
    Material lit{"Sprites/Default"};
    Material dim{"Sprites/VariableLit"};

    SpriteField(int count, int layers, bool twoMaterials) : sprites(256) {
        Random::InitState(7);
        for (int i = 0; i < 256; ++i) {
            sprites[size_t(i)].texture = "baked/atlas.png";
            sprites[size_t(i)].rect = {float(i % 16) * 16, float(i / 16) * 16, 16, 16};
        }
        static const char* kLayers[] = {"Background", "Default", "Instances", "Front"};
        for (int i = 0; i < count; ++i) {
            Entity* e = world.CreateEntity("s");
            e->transform().SetLocalPosition({Random::Range(RandomStream::Particles, 0.f, 100.f),
                                             Random::Range(RandomStream::Particles, 0.f, 60.f), 0});
            if (i % 8 == 0)
                e->transform().SetLocalRotation(Random::Range(RandomStream::Particles, 0.f, 360.f));
            auto* r = e->AddComponent<SpriteRenderer>();
            r->sprite = &sprites[size_t(Random::Range(RandomStream::Particles, 0, 256))];
            r->flipX = i % 5 == 0;
            int layer = layers > 1 ? Random::Range(RandomStream::Particles, 0, layers) : 1;
            r->sortingLayerName = kLayers[layer];
            r->sortingOrder = layers > 1 ? Random::Range(RandomStream::Particles, -3, 4) : 0;
            // With two materials, each layer has its own: the batches follow the layers.
            r->SetSharedMaterial(twoMaterials && layer % 2 ? &dim : &lit);
        }
    }
};

void ReportBatches(benchmark::State& state, const SpriteBatcher& b) {
    double calls = double(b.batches().size());
    state.counters["draw_calls"] = calls;
    state.counters["sprites_per_call"] = calls > 0 ? double(b.itemCount()) / calls : 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(b.itemCount()));
}

// One atlas, one material, one layer: everything should be one draw call.
void BM_BatchOneAtlas(benchmark::State& state) {
    Assets::SetRoots({MURKHOLD_SOURCE_ASSETS});
    SpriteField field(int(state.range(0)), 1, false);
    SpriteBatcher batcher(SortingLayers::FromAsset());
    for (auto _ : state) {
        batcher.Clear();
        batcher.AddWorld(field.world);
        batcher.Build();
        benchmark::DoNotOptimize(batcher.indices().data());
    }
    ReportBatches(state, batcher);
}
BENCHMARK(BM_BatchOneAtlas)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Four layers with mixed orders and a material per layer: one draw call per layer.
void BM_BatchLayersAndMaterials(benchmark::State& state) {
    SpriteField field(int(state.range(0)), 4, true);
    SpriteBatcher batcher(SortingLayers({"Background", "Default", "Instances", "Front"}));
    for (auto _ : state) {
        batcher.Clear();
        batcher.AddWorld(field.world);
        batcher.Build();
        benchmark::DoNotOptimize(batcher.indices().data());
    }
    ReportBatches(state, batcher);
}
BENCHMARK(BM_BatchLayersAndMaterials)->Arg(10000)->Unit(benchmark::kMillisecond);

// For comparison: one FindObjectsOfType<SpriteRenderer> walk alone (a dynamic_cast per component). The
// batcher walks the components once and classifies them by class, for sprites, emitters and trails at once.
void BM_FindObjectsOfTypeOnly(benchmark::State& state) {
    SpriteField field(int(state.range(0)), 1, false);
    for (auto _ : state) {
        auto drawers = field.world.FindObjectsOfType<SpriteRenderer>();
        benchmark::DoNotOptimize(drawers.data());
    }
}
BENCHMARK(BM_FindObjectsOfTypeOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

// A level: 20 rooms of 30 × 20 cells in a 5 × 4 block with corridors' worth of space between them, each
// with the drawn layers of a room (full ground and minimap, sparse decorations, a front wall row), lit
// rooms sharing one material and a few dimmed ones another.
struct TileLevel {
    World world;
    std::vector<Tile> tiles;
    Material lit{"Sprites/Default"};
    Material dim{"Sprites/VariableLit"};
    size_t allTiles = 0;

    TileLevel() : tiles(96) {
        Random::InitState(11);
        for (int i = 0; i < 96; ++i) {
            tiles[size_t(i)].texture = "baked/tilesets/dungeon.png";
            tiles[size_t(i)].rect = {float(i % 16) * 16, float(i / 16) * 16, 16, 16};
        }
        struct LayerPlan {
            const char* layer;
            int order;
            int percent;  // of cells with a tile
        } plans[] = {{"Default", 0, 100},
                     {"Default", 1, 30},
                     {"Default", 2, 10},
                     {"Front", 0, 0},
                     {"Minimap", 0, 100}};
        for (int r = 0; r < 20; ++r) {
            Entity* room = world.CreateEntity("room");
            room->transform().SetLocalPosition({float(r % 5) * 36, float(r / 5) * 26, 0});
            room->AddComponent<Grid>();
            for (const LayerPlan& plan : plans) {
                auto* map = world.CreateEntity("layer", room)->AddComponent<Tilemap>();
                map->sortingLayerName = plan.layer;
                map->sortingOrder = plan.order;
                map->SetSharedMaterial(r % 4 == 3 ? &dim : &lit);
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 30; ++x) {
                        bool front = plan.percent == 0 && y == 0;
                        if (!front && Random::Range(RandomStream::Particles, 0, 100) >= plan.percent)
                            continue;
                        map->SetTile({x, y, 0},
                                     &tiles[size_t(Random::Range(RandomStream::Particles, 0, 96))]);
                        if (x % 7 == 0)
                            map->SetTransformMatrix({x, y, 0}, Matrix4x4::FromFlips(true, false, false));
                        ++allTiles;
                    }
            }
        }
    }
};

// The main camera's pass over the level: a 40 × 22.5 cell view over the middle (argument 1), or, for the
// baseline, every cell of every layer (argument 0).
void BM_BatchTileLevel(benchmark::State& state) {
    TileLevel level;
    SpriteBatcher batcher(
        SortingLayers({"Background", "Default", "Instances", "Front", "Effects", "Minimap"}));
    DrawFilter filter;
    if (state.range(0)) {
        filter.cullToView = true;
        filter.view = {70, 40, 40, 22.5f};
        filter.layerMask = batcher.LayerMask({"Background", "Default", "Instances", "Front", "Effects"});
    }
    batcher.SetFilter(filter);
    for (auto _ : state) {
        batcher.Clear();
        batcher.AddWorld(level.world);
        batcher.Build();
        benchmark::DoNotOptimize(batcher.indices().data());
    }
    state.counters["draw_calls"] = double(batcher.batches().size());
    state.counters["tiles"] = double(batcher.vertices().size() / 4);
    state.counters["all_tiles"] = double(level.allTiles);
}
BENCHMARK(BM_BatchTileLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mh

BENCHMARK_MAIN();
