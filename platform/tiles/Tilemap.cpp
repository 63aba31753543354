/*
 * Stores a layer as one dense box of cells, row by row from origin_, that grows when a tile is set
 * outside it and does not shrink when single tiles are removed. A cell points at a tile it does
 * not own and holds an index into matrices_, whose entry 0 must stay the identity because zeroed
 * cells use it. Edits to the cells raise version_, which TilemapCollider2D compares to decide
 * whether to rebuild.
 */
#include "platform/tiles/Tilemap.h"

#include <algorithm>

#include "platform/runtime/FieldVisitor.h"

namespace mh {

Matrix4x4 Matrix4x4::FromFlips(bool horizontal, bool vertical, bool diagonal) {
    // Columns of the 2×2 part: where the x and y axes of the picture end up.
    float ax = 1, ay = 0, bx = 0, by = 1;
    // The diagonal flip must come first. With diagonal and horizontal set, the x axis ends at (0,
    // 1) and the y axis at (−1, 0), a quarter turn to the left.
    if (diagonal) std::swap(ax, bx), std::swap(ay, by);
    if (horizontal) ax = -ax, bx = -bx;
    if (vertical) ay = -ay, by = -by;
    Matrix4x4 r;
    r.m[0] = ax;
    r.m[1] = ay;
    r.m[4] = bx;
    r.m[5] = by;
    return r;
}

void Tilemap::Fields(FieldVisitor& v) {
    v("tag", tag);
    v("sortingLayerName", sortingLayerName);
    v("sortingOrder", sortingOrder);
    v("color", color);
    v("visible", visible_);
    const Material* m = nullptr;
    v("material", m);
    if (m) SetSharedMaterial(m);
}

// The new box is the union of the old one and the cell: origin (0, 0), size 2 × 2 and cell (3, −1)
// give origin (0, −1), size 4 × 3. The whole layer is copied, and earlier CellData pointers go
// stale.
Tilemap::CellData* Tilemap::Grow(Vector3Int cell) {
    Vector2Int lo = size_.x == 0 ? Vector2Int{cell.x, cell.y}
                                 : Vector2Int{std::min(origin_.x, cell.x), std::min(origin_.y, cell.y)};
    Vector2Int hi = size_.x == 0 ? Vector2Int{cell.x + 1, cell.y + 1}
                                 : Vector2Int{std::max(origin_.x + size_.x, cell.x + 1),
                                              std::max(origin_.y + size_.y, cell.y + 1)};
    Vector2Int size = hi - lo;
    std::vector<CellData> grown(size_t(size.x) * size_t(size.y));
    for (int y = 0; y < size_.y; ++y)
        std::copy_n(cells_.begin() + ptrdiff_t(size_t(y) * size_t(size_.x)), size_.x,
                    grown.begin() +
                        ptrdiff_t(size_t(y + origin_.y - lo.y) * size_t(size.x) + size_t(origin_.x - lo.x)));
    cells_ = std::move(grown);
    origin_ = lo;
    size_ = size;
    return At(cell);
}

const Tile* Tilemap::GetTile(Vector3Int cell) const {
    const CellData* c = At(cell);
    return c ? c->tile : nullptr;
}

void Tilemap::SetTile(Vector3Int cell, const Tile* tile) {
    CellData* c = At(cell);
    if (!c) {
        if (!tile) return;
        c = Grow(cell);
    }
    c->tile = tile;
    // A later tile in this cell then starts unturned; replacing one tile by another keeps the
    // orientation.
    if (!tile) c->matrix = 0;
    ++version_;
}

Matrix4x4 Tilemap::GetTransformMatrix(Vector3Int cell) const {
    const CellData* c = At(cell);
    return c ? matrices_[c->matrix] : Matrix4x4::Identity();
}

uint32_t Tilemap::MatrixIndex(const Matrix4x4& matrix) {
    auto it = std::find(matrices_.begin(), matrices_.end(), matrix);
    if (it != matrices_.end()) return uint32_t(it - matrices_.begin());
    matrices_.push_back(matrix);
    return uint32_t(matrices_.size() - 1);
}

void Tilemap::SetTransformMatrix(Vector3Int cell, const Matrix4x4& matrix) {
    CellData* c = At(cell);
    if (!c || !c->tile) return;  // orientation belongs to a tile; an empty cell has none
    c->matrix = MatrixIndex(matrix);
    ++version_;
}

void Tilemap::ClearAllTiles() {
    cells_.clear();
    matrices_.assign(1, Matrix4x4::Identity());
    size_ = {0, 0};
    origin_ = {0, 0};
    ++version_;
}

void Tilemap::CopyFrom(const Tilemap& other) {
    cells_ = other.cells_;
    matrices_ = other.matrices_;
    origin_ = other.origin_;
    size_ = other.size_;
    // Counts on from this layer's own version instead of taking the other's, so a watcher sees a
    // change even if both numbers were equal.
    ++version_;
}

// Scans the tiles because the stored box may have empty edges. A layer without tiles gives (0, 0,
// 0) here and from cellBoundsMax.
Vector3Int Tilemap::cellBoundsMin() const {
    Vector3Int lo{0, 0, 0};
    bool any = false;
    ForEachTile([&](Vector3Int c, const Tile&, const Matrix4x4&) {
        lo = any ? Vector3Int{std::min(lo.x, c.x), std::min(lo.y, c.y), 0} : c;
        any = true;
    });
    return lo;
}

Vector3Int Tilemap::cellBoundsMax() const {
    Vector3Int hi{0, 0, 0};
    bool any = false;
    ForEachTile([&](Vector3Int c, const Tile&, const Matrix4x4&) {
        hi = any ? Vector3Int{std::max(hi.x, c.x + 1), std::max(hi.y, c.y + 1), 1}
                 : Vector3Int{c.x + 1, c.y + 1, 1};
        any = true;
    });
    return hi;
}

size_t Tilemap::tileCount() const {
    return size_t(std::count_if(cells_.begin(), cells_.end(), [](const CellData& c) { return c.tile; }));
}

// The first call makes this layer's own instance and later calls return it. SetSharedMaterial
// drops it, so do not keep the reference past that.
Material& Tilemap::material() {
    if (!own_) own_ = shared_ ? shared_->MakeInstance() : std::make_shared<Material>();
    return *own_;
}

}  // namespace mh
