#pragma once
// A tile layer: per cell a tile (or none) and the tile's orientation in the cell. Cells are integer
// positions in the layer's grid (the Grid on this entity or an ancestor converts to and from the world).
// The layer is drawn with its material and sorting order while the component is enabled; hiding a layer
// (the collision layer in play) is disabling its drawing with SetVisible(false).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/runtime/Component.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tile.h"

namespace mh {

class Tilemap : public Component {
public:
    // The layer's role in its room ("groundTilemap", "collisionTilemap", ...), as authored.
    std::string tag;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    Color color = Color::White();

    void Fields(FieldVisitor& v) override;

    const Tile* GetTile(Vector3Int cell) const;
    bool HasTile(Vector3Int cell) const { return GetTile(cell) != nullptr; }
    void SetTile(Vector3Int cell, const Tile* tile);
    Matrix4x4 GetTransformMatrix(Vector3Int cell) const;
    void SetTransformMatrix(Vector3Int cell, const Matrix4x4& matrix);
    void ClearAllTiles();
    // Makes this layer a copy of another: every cell, tile and orientation.
    void CopyFrom(const Tilemap& other);

    // The smallest box holding every cell that has a tile: min inclusive, max exclusive.
    Vector3Int cellBoundsMin() const;
    Vector3Int cellBoundsMax() const;
    size_t tileCount() const;
    // Calls fn(cell, tile, matrix) for every cell with a tile, row by row from the bottom.
    template <class Fn>
    void ForEachTile(Fn&& fn) const {
        for (int y = 0; y < size_.y; ++y)
            for (int x = 0; x < size_.x; ++x) {
                const CellData& c = cells_[size_t(y) * size_t(size_.x) + size_t(x)];
                if (c.tile) fn(Vector3Int{origin_.x + x, origin_.y + y, 0}, *c.tile, matrices_[c.matrix]);
            }
    }
    // The same for the cells of the box min … max (x and y; min inclusive, max exclusive) only, so a drawer
    // that sees part of a big layer visits only that part.
    template <class Fn>
    void ForEachTileIn(Vector2Int min, Vector2Int max, Fn&& fn) const {
        int x0 = std::max(min.x - origin_.x, 0), x1 = std::min(max.x - origin_.x, size_.x);
        int y0 = std::max(min.y - origin_.y, 0), y1 = std::min(max.y - origin_.y, size_.y);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const CellData& c = cells_[size_t(y) * size_t(size_.x) + size_t(x)];
                if (c.tile) fn(Vector3Int{origin_.x + x, origin_.y + y, 0}, *c.tile, matrices_[c.matrix]);
            }
    }
    // Bumped on every change, so drawers and colliders know when to rebuild.
    uint64_t version() const { return version_; }

    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    const Material* sharedMaterial() const { return own_ ? own_.get() : shared_; }
    void SetSharedMaterial(const Material* material) {
        shared_ = material;
        own_.reset();
    }
    void SetMaterial(std::shared_ptr<Material> material) { own_ = std::move(material); }
    Material& material();

    // The Grid of this entity or the nearest ancestor; null when there is none.
    Grid* layoutGrid() const { return entity().GetComponentInParent<Grid>(); }

private:
    // A cell names its orientation by its place in matrices_: a layer uses a handful of orientations (the
    // flips and quarter turns), so cells stay small and growing or copying a layer moves little.
    // All zero is an empty cell, so a grown layer is cleared in one sweep.
    struct CellData {
        const Tile* tile;
        uint32_t matrix;  // matrices_[0] is the identity
    };
    CellData* At(Vector3Int cell) {
        int x = cell.x - origin_.x, y = cell.y - origin_.y;
        if (x < 0 || y < 0 || x >= size_.x || y >= size_.y) return nullptr;
        return &cells_[size_t(y) * size_t(size_.x) + size_t(x)];
    }
    const CellData* At(Vector3Int cell) const { return const_cast<Tilemap*>(this)->At(cell); }
    // Makes the layer reach cell, which it does not yet; returns the cell.
    CellData* Grow(Vector3Int cell);
    uint32_t MatrixIndex(const Matrix4x4& matrix);

    Vector2Int origin_{0, 0};
    Vector2Int size_{0, 0};
    std::vector<CellData> cells_;
    std::vector<Matrix4x4> matrices_{Matrix4x4::Identity()};
    uint64_t version_ = 0;
    bool visible_ = true;
    const Material* shared_ = nullptr;
    std::shared_ptr<Material> own_;
};

}  // namespace mh
