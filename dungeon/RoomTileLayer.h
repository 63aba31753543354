#pragma once
// One tile layer of a room template, kept as cell data: a Tiled gid per template cell. Cells are stored
// with y pointing up, like every template cell in the game (Tiled's rows run downward; the loader turns
// them over). The flip bits stay as Tiled wrote them: they orient the tile's picture, which turning the
// rows over does not change.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh {

namespace tilegid {
inline constexpr uint32_t flipHorizontal = 0x80000000u;
inline constexpr uint32_t flipVertical = 0x40000000u;
inline constexpr uint32_t flipDiagonal = 0x20000000u;
inline constexpr uint32_t flipMask = flipHorizontal | flipVertical | flipDiagonal;
// The tile's global id without its flip bits (0 is an empty cell).
constexpr uint32_t TileId(uint32_t gid) {
    return gid & ~flipMask;
}
}  // namespace tilegid

struct RoomTileLayer {
    // The layer's name in Tiled (free) and its role ("groundTilemap", ..., "minimapTilemap").
    std::string name;
    std::string tag;
    int width = 0;
    int height = 0;
    // width × height gids, index y * width + x, y up.
    std::vector<uint32_t> cells;

    bool Contains(Vector2Int cell) const {
        return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height;
    }
    // The gid at a template cell (flip bits included); 0 outside the layer.
    uint32_t GidAt(Vector2Int cell) const {
        return Contains(cell) ? cells[size_t(cell.y) * size_t(width) + size_t(cell.x)] : 0u;
    }
};

// The six layer roles, in the order the room work fills them.
inline constexpr const char* kRoomTileLayerTags[] = {"groundTilemap",      "decoration1Tilemap",
                                                     "decoration2Tilemap", "frontTilemap",
                                                     "collisionTilemap",   "minimapTilemap"};

}  // namespace mh
