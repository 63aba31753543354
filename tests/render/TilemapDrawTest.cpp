// Tile layers as the batcher emits them: the cells a view shows, the orientation of each tile inside its
// cell, the layer's material, colour and sort keys, and what one camera's filter keeps out.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatcher.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tilemap.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

class TilemapDrawTest : public WorldTest {
protected:
    TilemapDrawTest() : batcher(SortingLayers({"Default", "Front", "Minimap"})) {
        floor.texture = "tiles.png";
        floor.rect = {16, 32, 16, 16};
        wall.texture = "tiles.png";
        wall.rect = {0, 0, 16, 16};
    }

    // A room: a grid at the origin corner with one layer below it, cells x0 … x0 + w − 1, y0 … y0 + h − 1.
    Tilemap* Layer(Vector3 origin, Vector2Int size, std::string layer = "Default", int order = 0,
                   const Tile* tile = nullptr) {
        Entity* room = world.CreateEntity("room");
        room->transform().SetLocalPosition(origin);
        room->AddComponent<Grid>();
        auto* map = world.CreateEntity("layer", room)->AddComponent<Tilemap>();
        map->sortingLayerName = std::move(layer);
        map->sortingOrder = order;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                map->SetTile({x, y, 0}, tile ? tile : &floor);
        return map;
    }
    void Build(const DrawFilter& filter = {}) {
        batcher.Clear();
        batcher.SetFilter(filter);
        batcher.AddWorld(world);
        batcher.Build();
    }
    static DrawFilter View(Rect view, uint64_t mask = DrawFilter::kAllLayers) {
        DrawFilter f;
        f.cullToView = true;
        f.view = view;
        f.layerMask = mask;
        return f;
    }
    size_t Quads() const { return batcher.vertices().size() / 4; }

    SpriteBatcher batcher;
    Tile floor, wall;
};

TEST_F(TilemapDrawTest, OnlyTheCellsTheViewTouchesAreEmitted) {
    Layer({10, 5, 0}, {100, 60});
    Build();
    EXPECT_EQ(Quads(), 6000u) << "without a view, the whole layer";
    EXPECT_EQ(batcher.itemCount(), 1u) << "a layer of one sheet is one item";
    ASSERT_EQ(batcher.batches().size(), 1u);
    EXPECT_EQ(batcher.batches()[0].indexCount, 6000u * 6);

    struct Case {
        const char* what;
        Rect view;
        size_t quads;
        float minX, maxX;  // the emitted geometry, world units
    } cases[] = {
        // Cells 20 … 28 across (the view ends inside 28) and 15 … 19 up.
        {"inside the layer", {30.5f, 20.25f, 8, 4.5f}, 9 * 5, 30, 39},
        {"over the layer's lower-left corner", {0, 0, 12.5f, 5.5f}, 3 * 1, 10, 13},
        {"beyond the layer", {200, 0, 10, 10}, 0, 0, 0},
        {"a view far out", {-1e12f, -1e12f, 10, 10}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(View(c.view));
        ASSERT_EQ(Quads(), c.quads);
        if (!c.quads) continue;
        auto [lo, hi] =
            std::minmax_element(batcher.vertices().begin(), batcher.vertices().end(),
                                [](const SpriteVertex& a, const SpriteVertex& b) { return a.x < b.x; });
        EXPECT_FLOAT_EQ(lo->x, c.minX);
        EXPECT_FLOAT_EQ(hi->x, c.maxX);
    }
}

TEST_F(TilemapDrawTest, EachCellsMatrixTurnsThePictureInsideTheCell) {
    Tilemap* map = Layer({10, 5, 0}, {1, 1});
    const float u0 = 16 + 1.f / 64, u1 = 32 - 1.f / 64, v0 = 32 + 1.f / 64, v1 = 48 - 1.f / 64;
    Matrix4x4 half;
    half.m[0] = half.m[5] = 0.5f;
    struct Corner {
        float x, y, u, v;
    };
    struct Case {
        const char* what;
        Matrix4x4 matrix;
        Corner want[4];  // counter-clockwise from the cell's lower-left corner
    } cases[] = {
        {"as drawn",
         Matrix4x4::Identity(),
         {{10, 5, u0, v0}, {11, 5, u1, v0}, {11, 6, u1, v1}, {10, 6, u0, v1}}},
        {"flipped across",
         Matrix4x4::FromFlips(true, false, false),
         {{10, 5, u1, v0}, {11, 5, u0, v0}, {11, 6, u0, v1}, {10, 6, u1, v1}}},
        {"flipped upside down",
         Matrix4x4::FromFlips(false, true, false),
         {{10, 5, u0, v1}, {11, 5, u1, v1}, {11, 6, u1, v0}, {10, 6, u0, v0}}},
        // The picture's x axis points up and its y axis left: a quarter turn counter-clockwise, so the
        // picture's lower-right corner shows at the cell's upper right.
        {"a quarter turn",
         Matrix4x4::FromFlips(true, false, true),
         {{10, 5, u0, v1}, {11, 5, u0, v0}, {11, 6, u1, v0}, {10, 6, u1, v1}}},
        // Anything but flips and turns moves the picture's corners about the cell centre.
        {"shrunk to half",
         half,
         {{10.25f, 5.25f, u0, v0},
          {10.75f, 5.25f, u1, v0},
          {10.75f, 5.75f, u1, v1},
          {10.25f, 5.75f, u0, v1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->SetTransformMatrix({0, 0, 0}, c.matrix);
        Build();
        ASSERT_EQ(batcher.vertices().size(), 4u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const SpriteVertex& v = batcher.vertices()[size_t(k)];
            EXPECT_FLOAT_EQ(v.x, c.want[k].x);
            EXPECT_FLOAT_EQ(v.y, c.want[k].y);
            EXPECT_FLOAT_EQ(v.u, c.want[k].u);
            EXPECT_FLOAT_EQ(v.v, c.want[k].v);
        }
    }
}

TEST_F(TilemapDrawTest, NeighbouringCellsShareTheirEdgesExactly) {
    // Odd positions and cell sizes, where adding half a cell to a centre and taking it off the next one
    // would not meet to the last bit.
    Tilemap* map = Layer({0.1f, -7.3f, 0}, {3, 1});
    map->entity().parent()->GetComponent<Grid>()->cellSize = {0.7f, 1.3f, 0};
    map->SetTransformMatrix({1, 0, 0}, Matrix4x4::FromFlips(true, true, true));
    Build();
    const auto& v = batcher.vertices();
    ASSERT_EQ(v.size(), 12u);
    for (size_t cell = 0; cell + 1 < 3; ++cell) {
        SCOPED_TRACE(cell);
        // This cell's right edge (corners 1 and 2) is the next cell's left edge (corners 0 and 3).
        EXPECT_EQ(v[cell * 4 + 1].x, v[(cell + 1) * 4 + 0].x);
        EXPECT_EQ(v[cell * 4 + 2].x, v[(cell + 1) * 4 + 3].x);
        EXPECT_EQ(v[cell * 4 + 2].y, v[(cell + 1) * 4 + 3].y);
    }
}

TEST_F(TilemapDrawTest, LayersSortAndMergeByTheirMaterialColourAndOrder) {
    Material lit("Sprites/VariableLit");
    Tilemap* groundA = Layer({0, 0, 0}, {4, 3}, "Default", 0);
    Tilemap* groundB = Layer({20, 0, 0}, {4, 3}, "Default", 0);
    Tilemap* frontA = Layer({0, 0, 0}, {4, 1}, "Front", 0, &wall);
    Tilemap* frontB = Layer({20, 0, 0}, {4, 1}, "Front", 0, &wall);
    for (Tilemap* m : {groundA, groundB, frontA, frontB})
        m->SetSharedMaterial(&lit);
    groundB->color = {1, 0.5f, 0, 1};
    Sprite torch;
    torch.texture = "props.png";
    auto* sprite = world.CreateEntity("torch")->AddComponent<SpriteRenderer>();
    sprite->sprite = &torch;
    sprite->sortingOrder = 1;  // over both grounds, under the fronts
    Build();

    struct Want {
        const char* texture;
        const Material* material;
        uint32_t quads;
    };
    auto expectBatches = [&](std::vector<Want> want) {
        const auto& b = batcher.batches();
        ASSERT_EQ(b.size(), want.size());
        for (size_t i = 0; i < b.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(batcher.TexturePath(b[i].texture), want[i].texture);
            EXPECT_EQ(b[i].material, want[i].material);
            EXPECT_EQ(b[i].indexCount, want[i].quads * 6);
        }
    };
    // Both rooms' grounds share the sheet and the material: one call; then the sprite; then both fronts.
    expectBatches({{"tiles.png", &lit, 24}, {"props.png", nullptr, 1}, {"tiles.png", &lit, 8}});
    // The second ground's vertices carry its colour.
    const SpriteVertex& tinted = batcher.vertices()[12 * 4];
    EXPECT_EQ(tinted.g, 128);
    EXPECT_EQ(tinted.b, 0);

    // A room fading in gets its own copy of the material: its layers break out of the shared batch.
    groundA->material().SetFloat("Alpha_Slider", 0.4f);
    Build();
    expectBatches({{"tiles.png", &groundA->material(), 12},
                   {"tiles.png", &lit, 12},
                   {"props.png", nullptr, 1},
                   {"tiles.png", &lit, 8}});
    EXPECT_FLOAT_EQ(groundA->sharedMaterial()->GetFloat("Alpha_Slider"), 0.4f);
    EXPECT_FLOAT_EQ(lit.GetFloat("Alpha_Slider"), 0.f);
}

TEST_F(TilemapDrawTest, AnimatedTilesShowTheFrameOfTheClockEachCellOutOfStep) {
    // Two pictures: 0.1 s of the floor's, then 0.2 s of the wall's.
    Tile torch = floor;
    torch.animation = {{floor.rect, 0.1f}, {wall.rect, 0.2f}};
    const int cells = 8;
    Layer({0, 0, 0}, {cells, 1}, "Default", 0, &torch);
    // Which picture each cell shows at time t: true for the wall's (its texels start at 0).
    auto frames = [&](double t) {
        batcher.SetAnimationTime(t);
        Build();
        std::vector<bool> wallShown;
        for (size_t q = 0; q < Quads(); ++q)
            wallShown.push_back(batcher.vertices()[q * 4].u < 16);
        return wallShown;
    };
    ASSERT_EQ(frames(0).size(), size_t(cells));

    int wallSamples = 0, samples = 0;
    bool cellsDiffer = false;
    for (int step = 0; step < 300; ++step) {
        double t = 5 + step * 0.001;
        std::vector<bool> now = frames(t);
        EXPECT_EQ(frames(t + 0.3), now) << "the loop is 0.3 s long";
        for (bool w : now)
            wallSamples += w;
        samples += cells;
        cellsDiffer = cellsDiffer || std::count(now.begin(), now.end(), true) % cells != 0;
    }
    // Over a whole loop every cell shows the wall's picture two thirds of the time.
    EXPECT_NEAR(double(wallSamples) / samples, 2.0 / 3, 0.02);
    EXPECT_TRUE(cellsDiffer) << "neighbouring cells flicker out of step";

    // A still tile ignores the clock.
    Layer({0, 2, 0}, {1, 1});
    batcher.SetAnimationTime(1.234);
    Build();
    EXPECT_FLOAT_EQ(batcher.vertices().back().u, 16 + 1.f / 64);
}

TEST_F(TilemapDrawTest, TheFilterKeepsOutWhatTheCameraDoesNotDraw) {
    Tilemap* ground = Layer({0, 0, 0}, {10, 10});
    Tilemap* minimap = Layer({0, 0, 0}, {10, 10}, "Minimap");
    Sprite icon;
    icon.texture = "icons.png";
    auto addSprite = [&](Vector3 at, const char* layer) {
        Entity* e = world.CreateEntity("icon");
        e->transform().SetLocalPosition(at);
        auto* r = e->AddComponent<SpriteRenderer>();
        r->sprite = &icon;
        r->sortingLayerName = layer;
    };
    addSprite({5, 5, 0}, "Minimap");
    addSprite({5, 5, 0}, "Default");
    addSprite({30, 5, 0}, "Default");     // outside every view below
    addSprite({12.4f, 5, 0}, "Default");  // straddles the edge of the view: kept

    uint64_t main = batcher.LayerMask({"Default", "Front"});
    uint64_t mini = batcher.LayerMask({"Minimap"});
    EXPECT_EQ(batcher.LayerMask({}), DrawFilter::kAllLayers);
    Rect view{0, 0, 12, 10};
    struct Case {
        const char* what;
        uint64_t mask;
        size_t quads;
    } cases[] = {
        {"main camera: ground and two sprites", main, 100 + 2},
        {"minimap camera: its layer and its icon", mini, 100 + 1},
        {"every layer", DrawFilter::kAllLayers, 200 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(View(view, c.mask));
        EXPECT_EQ(Quads(), c.quads);
    }

    ground->SetVisible(false);
    minimap->SetEnabled(false);
    Build(View(view));
    EXPECT_EQ(Quads(), 3u) << "a hidden layer and a switched-off one draw nothing";
    minimap->SetEnabled(true);
    minimap->entity().SetActive(false);
    Build(View(view));
    EXPECT_EQ(Quads(), 3u) << "nor does a layer whose entity is off";
}

}  // namespace
}  // namespace mh
