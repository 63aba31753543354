/*
 * Checks how tiles become colliders and how a layer stores them. The merge test feeds bare cell
 * lists to MergeCells and compares the rectangles with the cells. The storage test sets, reads and
 * copies tiles with their orientations. The last test joins both: a tile column blocks a moving
 * body, then loses a tile and lets it through.
 */
#include "platform/tiles/Tilemap.h"

#include <gtest/gtest.h>

#include "platform/physics/Physics2D.h"
#include "platform/tiles/TilemapCollider2D.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// Cells from rows of text, the first row at the top: '#' has a tile.
std::vector<Vector2Int> Cells(std::initializer_list<const char*> rows) {
    std::vector<Vector2Int> out;
    // Rows are read from the top while y grows upwards, so y starts at the row count less one and
    // the last row gets 0. In Cells({"#.", "##"}) the top tile is (0, 1).
    int y = int(rows.size()) - 1;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#') out.push_back({x, y});
        --y;
    }
    return out;
}

TEST(TilemapCollider2DMerge, CoversEveryCellWithFewRectangles) {
    // The rectangle counts are exact, so a merge that covers the same cells in more pieces fails.
    // The outline takes two full rows and two sides; the checker's cells meet only at corners and
    // stay five.
    struct Case {
        const char* name;
        std::vector<Vector2Int> cells;
        size_t rectangles;
    } cases[] = {
        {"empty", {}, 0},
        {"solid block", Cells({"####", "####", "####"}), 1},
        {"room outline", Cells({"######", "#....#", "#....#", "######"}), 4},
        {"L shape", Cells({"#...", "#...", "####"}), 2},
        {"checker", Cells({"#.#", ".#.", "#.#"}), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rects = TilemapCollider2D::MergeCells(c.cells);
        EXPECT_EQ(rects.size(), c.rectangles);
        // Exactly the cells, each once.
        size_t area = 0;
        for (const Rect& r : rects) {
            // For the room outline the areas have to add up to 6 + 6 + 2 + 2 = 16, its number of
            // tiles.
            area += size_t(r.width * r.height);
            // The upper edges are exclusive: a rectangle at y = 0 with height 1 covers row 0
            // alone.
            for (int y = int(r.y); y < int(r.yMax()); ++y)
                for (int x = int(r.x); x < int(r.xMax()); ++x)
                    EXPECT_NE(std::find(c.cells.begin(), c.cells.end(), Vector2Int{x, y}), c.cells.end());
        }
        EXPECT_EQ(area, c.cells.size());
    }
}

TEST_F(WorldTest, TileLayersStoreTilesAndOrientationsAndCopy) {
    Tile wall{"wall", "collision", "baked/tilesets/dungeon.png", {0, 0, 16, 16}, 3};
    auto* map = world.CreateEntity("layer")->AddComponent<Tilemap>();
    map->SetTile({-2, 5, 0}, &wall);
    map->SetTile({3, -1, 0}, &wall);
    // The first flag mirrors x and the third swaps x and y, as the two MultiplyPoint checks below
    // show.
    Matrix4x4 flipped = Matrix4x4::FromFlips(true, false, false);
    map->SetTransformMatrix({3, -1, 0}, flipped);
    map->SetTransformMatrix({0, 0, 0}, flipped);  // an empty cell keeps no orientation
    EXPECT_EQ(map->GetTile({-2, 5, 0}), &wall);
    EXPECT_EQ(map->GetTile({0, 0, 0}), nullptr);
    EXPECT_EQ(map->GetTransformMatrix({3, -1, 0}), flipped);
    EXPECT_EQ(map->GetTransformMatrix({0, 0, 0}), Matrix4x4::Identity());
    EXPECT_EQ(map->cellBoundsMin(), Vector3Int(-2, -1, 0));
    // The minimum is inclusive and the maximum is one past the last tile: the highest used x, y
    // and z are 3, 5 and 0, giving 4, 6 and 1.
    EXPECT_EQ(map->cellBoundsMax(), Vector3Int(4, 6, 1));
    EXPECT_EQ(flipped.MultiplyPoint({0.5f, 0.25f, 0}), Vector3(-0.5f, 0.25f, 0));
    EXPECT_EQ(Matrix4x4::FromFlips(false, false, true).MultiplyPoint({1, 0, 0}), Vector3(0, 1, 0));

    auto* copy = world.CreateEntity("copy")->AddComponent<Tilemap>();
    copy->CopyFrom(*map);
    // Emptying the source after the copy shows that the copy keeps tiles and orientations of its
    // own.
    map->ClearAllTiles();
    EXPECT_EQ(map->tileCount(), 0u);
    EXPECT_EQ(copy->tileCount(), 2u);
    EXPECT_EQ(copy->GetTransformMatrix({3, -1, 0}), flipped);
}

TEST_F(WorldTest, CollisionTilesStopBodiesAndFollowChanges) {
    Tile wall{"wall", "collision", "", {}, 0};
    Entity* room = world.CreateEntity("room");
    room->AddComponent<Grid>();
    Entity* layer = world.CreateEntity("collision", room);
    auto* map = layer->AddComponent<Tilemap>();
    for (int y = -3; y <= 3; ++y)
        map->SetTile({5, y, 0}, &wall);
    auto* collider = layer->AddComponent<TilemapCollider2D>();
    // The seven tiles merge into one collider, and it is there before the first step.
    EXPECT_EQ(collider->colliderCount(), 1u);

    Entity* mover = world.CreateEntity("mover");
    mover->transform().SetPosition({0.5f, 0.5f, 0});
    mover->AddComponent<BoxCollider2D>()->size = {0.8f, 0.8f};
    auto* rb = mover->AddComponent<Rigidbody2D>();
    // 40 steps at 8 units a second would carry the mover from 0.5 to 6.9, so only the wall can
    // keep it near 4.6, its half width short of x = 5.
    rb->SetVelocity({8, 0});
    RunFrames(40, 0.02f);
    EXPECT_LT(mover->transform().position().x, 4.7f);  // the wall column starts at x = 5

    // Knock a hole in the wall: the colliders follow at the next step and the way is open.
    map->SetTile({5, 0, 0}, nullptr);
    rb->SetVelocity({8, 0});
    RunFrames(40, 0.02f);
    // The column is now split into y -3 to -1 and y 1 to 3, one collider each.
    EXPECT_EQ(collider->colliderCount(), 2u);
    EXPECT_GT(mover->transform().position().x, 6.f);
    EXPECT_EQ(Physics2D::OverlapPoint({5.5f, 2.5f})->name(), "collision");
}

}  // namespace
}  // namespace mh
