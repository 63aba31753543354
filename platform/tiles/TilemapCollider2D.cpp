#include "platform/tiles/TilemapCollider2D.h"

#include <algorithm>

#include "platform/physics/Physics2D.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Tilemap.h"

namespace mh {

void TilemapCollider2D::Fields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("solidKinds", solidKinds);
}

void TilemapCollider2D::OnEnable() {
    Rebuild();
}

void TilemapCollider2D::OnDisable() {
    RemoveBoxes();
}

void TilemapCollider2D::FixedUpdate() {
    if (auto* map = GetComponent<Tilemap>(); map && map->version() != builtVersion_) Rebuild();
}

void TilemapCollider2D::RemoveBoxes() {
    for (BoxCollider2D* b : boxes_) {
        b->SetEnabled(false);  // leaves the simulation now, not at the end of the frame
        world().Destroy(b);
    }
    boxes_.clear();
    builtVersion_ = ~uint64_t(0);
}

std::vector<Rect> TilemapCollider2D::MergeCells(const std::vector<Vector2Int>& input) {
    std::vector<Vector2Int> cells = input;
    auto rowOrder = [](Vector2Int a, Vector2Int b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    // A layer lists its cells in this order already.
    if (!std::is_sorted(cells.begin(), cells.end(), rowOrder))
        std::sort(cells.begin(), cells.end(), rowOrder);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    // Runs along each row...
    struct Run {
        int x, width, y, height;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < cells.size();) {
        size_t j = i + 1;
        while (j < cells.size() && cells[j].y == cells[i].y && cells[j].x == cells[j - 1].x + 1)
            ++j;
        runs.push_back({cells[i].x, int(j - i), cells[i].y, 1});
        i = j;
    }
    // ...then a run grows upward through an identical run on the row below it. The runs that reach the
    // row below are listed left to right, as the runs of a row come.
    std::vector<Run> done;
    std::vector<size_t> below, reaching;  // indices into done
    int row = 0;
    size_t next = 0;  // the first run of below that may still match
    for (const Run& r : runs) {
        if (reaching.empty() || r.y != row) {
            if (!reaching.empty() && r.y == row + 1) {
                below.swap(reaching);
            } else {
                below.clear();
            }
            reaching.clear();
            row = r.y;
            next = 0;
        }
        while (next < below.size() && done[below[next]].x < r.x)
            ++next;
        if (next < below.size() && done[below[next]].x == r.x && done[below[next]].width == r.width) {
            done[below[next]].height += 1;
            reaching.push_back(below[next]);
        } else {
            reaching.push_back(done.size());
            done.push_back(r);
        }
    }
    std::vector<Rect> out;
    for (const Run& r : done)
        out.push_back({float(r.x), float(r.y), float(r.width), float(r.height)});
    return out;
}

void TilemapCollider2D::Rebuild() {
    RemoveBoxes();
    auto* map = GetComponent<Tilemap>();
    if (!map) return;
    std::vector<Vector2Int> cells;
    map->ForEachTile([&](Vector3Int c, const Tile& tile, const Matrix4x4&) {
        if (solidKinds.empty() ||
            std::find(solidKinds.begin(), solidKinds.end(), tile.kind) != solidKinds.end())
            cells.push_back({c.x, c.y});
    });
    Grid* grid = map->layoutGrid();
    Vector3 size = grid ? grid->cellSize : Vector3{1, 1, 0};
    // Offsets are in this entity's space; the grid's origin is assumed to sit on this entity or above it
    // with no offset of its own, as in room templates.
    for (const Rect& r : MergeCells(cells)) {
        auto* box = entity().AddComponent<BoxCollider2D>();
        box->isTrigger = isTrigger;
        box->size = {r.width * size.x, r.height * size.y};
        box->offset = {(r.x + r.width * 0.5f) * size.x, (r.y + r.height * 0.5f) * size.y};
        box->ShapeChanged();
        boxes_.push_back(box);
    }
    builtVersion_ = map->version();
}

}  // namespace mh
