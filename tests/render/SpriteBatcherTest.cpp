/*
 * Checks how sprites, particles and trails turn into vertices, indices and draw batches.
 * Components are added to the batcher, a whole world at once or one by one, and Build then sorts
 * them and joins neighbours that share a texture and a material. Vertices stay in the order things
 * were added while the batches follow the draw order. Clear goes before a repeated build, so that
 * earlier items are not drawn again. The sort goes by a list of layer names, whose loading the
 * last test covers.
 */
#include "platform/render/SpriteBatcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// The defaults give one cell of 16 × 16 texels, a unit square in the world, with its pivot in the
// middle.
Sprite MakeSprite(std::string texture, Rect rect = {0, 0, 16, 16}, Vector2 pivot = {0.5f, 0.5f}) {
    Sprite s;
    s.texture = std::move(texture);
    s.rect = rect;
    s.pivot = pivot;
    return s;
}

class BatcherTest : public WorldTest {
protected:
    BatcherTest() : batcher(SortingLayers({"Back", "Default", "Front"})) {}

    // The renderer keeps a pointer to the sprite, so the sprite must live until the last Build;
    // the shared ones are fixture members. Without a material the renderer stays on its default.
    SpriteRenderer* Drawer(const Sprite* sprite, std::string layer = "Default", int order = 0,
                           const Material* material = nullptr) {
        auto* r = world.CreateEntity("drawer")->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->sortingLayerName = std::move(layer);
        r->sortingOrder = order;
        if (material) r->SetSharedMaterial(material);
        return r;
    }
    void Build() {
        batcher.Clear();
        batcher.AddWorld(world);
        batcher.Build();
    }

    SpriteBatcher batcher;
    Sprite atlasA = MakeSprite("a.png");
    Sprite atlasA2 = MakeSprite("a.png", {16, 0, 16, 16});  // another picture on the same sheet
    Sprite atlasB = MakeSprite("b.png");
};

TEST_F(BatcherTest, DrawsByLayerListThenOrderThenCreation) {
    struct Case {
        const char* layer;
        int order;
    } added[] = {
        {"Front", -100},  // 0: a later layer beats any order
        {"Default", 5},   // 1
        {"Default", -3},  // 2
        {"Back", 50},     // 3
        {"Nowhere", 99},  // 4: a layer the list lacks draws before every listed one
        {"Default", 5},   // 5: equal keys keep creation order
        {"Front", -100},  // 6
        {"Default", std::numeric_limits<int>::max()},  // 7
        {"Default", std::numeric_limits<int>::min()},  // 8
    };
    for (const Case& c : added)
        Drawer(&atlasA, c.layer, c.order);
    Build();
    // The numbers are the rows above in the order they were added. Row 4 has no listed layer and 3
    // is on Back; Default follows by order with 8, 2, the equal pair 1 and 5, then 7; Front's 0
    // and 6 end it. The two extreme orders must sort by value, without wrapping round.
    EXPECT_EQ(batcher.drawOrder(), (std::vector<uint32_t>{4, 3, 8, 2, 1, 5, 7, 0, 6}));
}

// The orders 0 to 5 fix the drawing sequence, and only neighbours in it may be joined. Pulling the
// last a.png quad forward would draw it beneath b.png.
TEST_F(BatcherTest, MergesRunsOfOneTextureAndMaterialOnly) {
    Material lit("Sprites/Default"), dim("Sprites/VariableLit");
    Drawer(&atlasA, "Default", 0, &lit);
    Drawer(&atlasA2, "Default", 1, &lit);  // same sheet, other picture: still the same batch
    Drawer(&atlasA, "Default", 2, &dim);   // material changes: new batch
    Drawer(&atlasA, "Default", 3, &dim);
    Drawer(&atlasB, "Default", 4, &dim);  // texture changes: new batch
    Drawer(&atlasA, "Default", 5, &dim);  // back to the first texture: cannot rejoin across b.png
    Build();

    const auto& b = batcher.batches();
    ASSERT_EQ(b.size(), 4u);
    struct Want {
        const char* texture;
        const Material* material;
        uint32_t quads;
    } want[] = {{"a.png", &lit, 2}, {"a.png", &dim, 2}, {"b.png", &dim, 1}, {"a.png", &dim, 1}};
    // Batches lie end to end in one index list at 6 indices a quad, so they start at 0, 12, 24 and
    // 30, and the list ends at 36.
    uint32_t first = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batcher.TexturePath(b[i].texture), want[i].texture);
        EXPECT_EQ(b[i].material, want[i].material);
        EXPECT_EQ(b[i].firstIndex, first);
        EXPECT_EQ(b[i].indexCount, want[i].quads * 6);
        first += b[i].indexCount;
    }
    EXPECT_EQ(batcher.indices().size(), first);
}

TEST_F(BatcherTest, AnInstancedMaterialBreaksTheBatchOfItsSharedOne) {
    Material lit("Sprites/VariableLit");
    Drawer(&atlasA, "Default", 0, &lit);
    SpriteRenderer* fading = Drawer(&atlasA, "Default", 1, &lit);
    Drawer(&atlasA, "Default", 2, &lit);
    Build();
    EXPECT_EQ(batcher.batches().size(), 1u);

    // material() makes the renderer's own copy and returns that same copy when called again, which
    // the address check below relies on. The changed renderer sits in the middle, so one batch
    // becomes three.
    fading->material().SetFloat("Alpha_Slider", 0.3f);  // a private copy now
    Build();
    ASSERT_EQ(batcher.batches().size(), 3u);
    EXPECT_EQ(batcher.batches()[1].material, &fading->material());
    EXPECT_FLOAT_EQ(batcher.batches()[1].material->GetFloat("Alpha_Slider"), 0.3f);
    EXPECT_FLOAT_EQ(lit.GetFloat("Alpha_Slider"), 0.f);  // the shared one is untouched
}

TEST_F(BatcherTest, LeavesOutWhatIsNotDrawn) {
    SpriteRenderer* off = Drawer(&atlasA);
    off->SetEnabled(false);
    Drawer(&atlasA)->entity().SetActive(false);
    Drawer(nullptr);
    Drawer(&atlasB);
    Build();
    ASSERT_EQ(batcher.itemCount(), 1u);
    EXPECT_EQ(batcher.TexturePath(batcher.batches()[0].texture), "b.png");
}

// Corners come out counter-clockwise from the picture's lower-left; texels travel with them.
struct Corner {
    // x and y are world units; u and v are texels on the sheet, not fractions of it.
    float x, y, u, v;
};

std::vector<Corner> Corners(const SpriteBatcher& b) {
    std::vector<Corner> out;
    for (const SpriteVertex& v : b.vertices())
        out.push_back({v.x, v.y, v.u, v.v});
    return out;
}

// A size mismatch ends this function before an index can run past the shorter list. Positions get
// a wider tolerance than texels because turning them brings rounding.
void ExpectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f);
        EXPECT_FLOAT_EQ(got[i].u, want[i].u);
        EXPECT_FLOAT_EQ(got[i].v, want[i].v);
    }
}

TEST_F(BatcherTest, SpriteGeometryFollowsPivotFlipsAndTransform) {
    // A 32 × 16 texel picture (2 × 1 cells) with its pivot at the left foot, at texels (32, 16) of a sheet.
    Sprite wide = MakeSprite("a.png", {32, 16, 32, 16}, {0, 0});
    // The pivot stands at (10, 5) in each row and the picture is 2 × 1 units. A flip keeps the
    // corner order and swaps the texels, so flipX covers x 8 to 10 with u running from 64 to 32. A
    // quarter turn sends the offset (2, 0) to (0, 2), hence (10, 7); scaling by (2, 3) makes the
    // quad 4 × 3.
    struct Case {
        const char* what;
        bool flipX, flipY;
        float rotation;
        Vector3 scale;
        std::vector<Corner> want;
    } cases[] = {
        {"plain",
         false,
         false,
         0,
         {1, 1, 1},
         {{10, 5, 32, 16}, {12, 5, 64, 16}, {12, 6, 64, 32}, {10, 6, 32, 32}}},
        {"flipX mirrors about the pivot",
         true,
         false,
         0,
         {1, 1, 1},
         {{8, 5, 64, 16}, {10, 5, 32, 16}, {10, 6, 32, 32}, {8, 6, 64, 32}}},
        {"flipY",
         false,
         true,
         0,
         {1, 1, 1},
         {{10, 4, 32, 32}, {12, 4, 64, 32}, {12, 5, 64, 16}, {10, 5, 32, 16}}},
        {"quarter turn",
         false,
         false,
         90,
         {1, 1, 1},
         {{10, 5, 32, 16}, {10, 7, 64, 16}, {9, 7, 64, 32}, {9, 5, 32, 32}}},
        {"scaled",
         false,
         false,
         0,
         {2, 3, 1},
         {{10, 5, 32, 16}, {14, 5, 64, 16}, {14, 8, 64, 32}, {10, 8, 32, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* e = world.CreateEntity("wide");
        e->transform().SetLocalPosition({10, 5, 0});
        e->transform().SetLocalRotation(c.rotation);
        e->transform().SetLocalScale(c.scale);
        auto* r = e->AddComponent<SpriteRenderer>();
        r->sprite = &wide;
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        batcher.Clear();
        batcher.AddSprite(*r);
        batcher.Build();
        ExpectCorners(Corners(batcher), c.want);
        world.Destroy(e);
        world.Flush();
    }
}

TEST_F(BatcherTest, ChildSpritesComposeTheirParentsTransform) {
    Entity* parent = world.CreateEntity("parent");
    parent->transform().SetLocalPosition({4, 0, 0});
    parent->transform().SetLocalRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    Entity* child = world.CreateEntity("child", parent);
    // Scale first, then turn, then move: (1, 0) becomes (2, 0), then (0, 2), then (4, 2).
    child->transform().SetLocalPosition({1, 0, 0});  // two units up, after the parent's turn and scale
    auto* r = child->AddComponent<SpriteRenderer>();
    r->sprite = &atlasA;  // one cell, centred
    batcher.AddSprite(*r);
    batcher.Build();
    // Centre (4, 2); the quad is 2 × 2 and turned a quarter, so its first corner is at the lower right.
    ExpectCorners(Corners(batcher), {{5, 1, 0, 0}, {5, 3, 16, 0}, {3, 3, 16, 16}, {3, 1, 0, 16}});
}

TEST_F(BatcherTest, TintBecomesVertexColour) {
    SpriteRenderer* r = Drawer(&atlasA);
    // Channels become bytes rounded to nearest: 0.5 × 255 = 127.5 gives 128 and 0.25 × 255 = 63.75
    // gives 64. Cutting off would give 127 and 63.
    r->color = {1, 0.5f, 0, 0.25f};
    Build();
    for (const SpriteVertex& v : batcher.vertices()) {
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 128);
        EXPECT_EQ(v.b, 0);
        EXPECT_EQ(v.a, 64);
    }
}

// The particle's size alone sets the quad, 2 units wide although the picture has only 8 texels.
// The entity and the particle are each turned by 90 degrees, yet the quad shows a single quarter
// turn: the emitter's turn must not be added to the particle's.
TEST_F(BatcherTest, ParticlesBecomeTurnedQuadsOfTheirSizeAndColour) {
    Sprite spark = MakeSprite("fx.png", {0, 0, 8, 8});
    Entity* e = world.CreateEntity("sparks");
    e->transform().SetLocalRotation(90);
    auto* ps = e->AddComponent<ParticleSystem>();
    // Off, so that the one emitted by hand is the only particle; with no speed it stays where it
    // was born.
    ps->playOnAwake = false;
    ps->startSpeed = ParticleRange::Constant(0);
    ps->startSize = ParticleRange::Constant(2);
    ps->startRotation = ParticleRange::Constant(90);
    ps->startColor = {1, 0, 0, 1};
    ps->sortingLayerName = "Front";
    ps->SetSprite(&spark);
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    Drawer(&atlasA, "Default", 100);
    Build();

    ASSERT_EQ(batcher.itemCount(), 2u);
    EXPECT_EQ(batcher.drawOrder(), (std::vector<uint32_t>{1, 0}))
        << "the Front layer draws over a Default sprite of any order";
    const DrawBatch& last = batcher.batches().back();
    EXPECT_EQ(batcher.TexturePath(last.texture), "fx.png");
    std::vector<Corner> all = Corners(batcher);
    // The particle was added before the sprite, so its four corners come first here although it is
    // drawn last.
    std::vector<Corner> got(all.begin(), all.begin() + 4);
    // Size 2 about the emitter (0, 0), turned 90 degrees: the lower-left corner goes to the lower right.
    const Vector3 p = ps->particles()[0].position;
    ExpectCorners(got, {{p.x + 1, p.y - 1, 0, 0},
                        {p.x + 1, p.y + 1, 8, 0},
                        {p.x - 1, p.y + 1, 8, 8},
                        {p.x - 1, p.y - 1, 0, 8}});
    EXPECT_EQ(batcher.vertices()[0].r, 255);
    EXPECT_EQ(batcher.vertices()[0].g, 0);
}

TEST_F(BatcherTest, TrailsBecomeRibbonsNarrowingTowardsTheirOldestPoint) {
    Entity* e = world.CreateEntity("shot");
    auto* trail = e->AddComponent<TrailRenderer>();
    trail->time = 1;
    trail->startWidth = 1;
    trail->endWidth = 0;
    // At 0, each Advance below lays down a point however short the step.
    trail->minVertexDistance = 0;
    // Record (0,0) one second ago … up to (2,0) now, moving along +x.
    trail->Advance(0);
    e->transform().SetLocalPosition({1, 0, 0});
    // Advance ages the points already there and then records the current position, so the first
    // point ends at 0.5 + 0.25 = 0.75, the second at 0.25 and the newest at 0.
    trail->Advance(0.5f);
    e->transform().SetLocalPosition({2, 0, 0});
    trail->Advance(0.25f);
    ASSERT_EQ(trail->positionCount(), 3u);
    Build();

    ASSERT_EQ(batcher.itemCount(), 1u);
    const auto& v = batcher.vertices();
    ASSERT_EQ(v.size(), 6u);
    // Each cross-section: left (+y) then right (−y), half the width at that point's age either side.
    float ages[] = {0.75f, 0.25f, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Width falls in a straight line from 1 at age 0 to 0 at the full second, so the half
        // widths are 0.125, 0.375 and 0.5, oldest first.
        float half = (1 - ages[i]) * 0.5f;
        EXPECT_NEAR(v[2 * i].x, float(i), 1e-5f);
        EXPECT_NEAR(v[2 * i].y, half, 1e-5f);
        EXPECT_NEAR(v[2 * i + 1].y, -half, 1e-5f);
    }
    EXPECT_EQ(batcher.batches()[0].indexCount, 12u) << "two segments, two triangles each";
}

TEST(SortingLayersTest, ReadsTheAuthoredListAndFallsBackToDefault) {
    test::TempDir scratch;
    LogCapture log;
    Assets::SetRoots({scratch.path(), MURKHOLD_SOURCE_ASSETS});
    Assets::Clear();
    SortingLayers authored = SortingLayers::FromAsset();
    // Being listed is checked on its own, as a negative index would also pass the comparison that
    // follows.
    EXPECT_GE(authored.IndexOf("Default"), 0);
    EXPECT_LT(authored.IndexOf("Default"), authored.IndexOf("Front"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // A missing file still yields a list to sort by, and the log names the path.
    SortingLayers missing = SortingLayers::FromAsset("data/noSuchLayers.json");
    EXPECT_EQ(missing.names(), std::vector<std::string>{"Default"});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "data/noSuchLayers.json"));
    Assets::Clear();
}

}  // namespace
}  // namespace mh
