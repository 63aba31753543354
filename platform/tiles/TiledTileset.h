#pragma once
// A Tiled tileset file (.tsj): how many tiles the sheet holds and which of them game code must recognise.
// A tile carries its role in a string property "kind"; tiles without one are only art.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/tiles/Tile.h"

namespace mh {

enum class TileKind {
    none,
    collision,
    enemyUnwalkable,
    preferredPath,
    minimapFloor,
    minimapWall,
    minimapDoor
};

inline std::span<const EnumName<TileKind>> EnumNames(TileKind*) {
    static const EnumName<TileKind> names[] = {{TileKind::none, "none"},
                                               {TileKind::collision, "collision"},
                                               {TileKind::enemyUnwalkable, "enemyUnwalkable"},
                                               {TileKind::preferredPath, "preferredPath"},
                                               {TileKind::minimapFloor, "minimapFloor"},
                                               {TileKind::minimapWall, "minimapWall"},
                                               {TileKind::minimapDoor, "minimapDoor"}};
    return names;
}

// The tiles are the platform's: a room's tile layers point at them, so tiles compare by identity.
struct TiledTileset {
    std::string name;  // as written in the file
    std::string path;  // the asset path it was loaded from
    int tileWidth = 0;
    int tileHeight = 0;
    int columns = 0;
    // The sheet as the file names it (relative to the .tsj) and as an asset path.
    std::string image;
    std::string imagePath;
    // One entry each per local tile id, 0 … tilecount − 1: the tile (its "name" property, its kind and
    // where the sheet holds it) and its kind as game code reads it.
    std::vector<Tile> tiles;
    std::vector<TileKind> kinds;

    int tileCount() const { return int(tiles.size()); }
    TileKind KindOf(int localId) const {
        return localId >= 0 && localId < tileCount() ? kinds[size_t(localId)] : TileKind::none;
    }
    const Tile* TileAt(int localId) const {
        return localId >= 0 && localId < tileCount() ? &tiles[size_t(localId)] : nullptr;
    }
    // The first local id of a tile with this name, or −1.
    int FindTile(std::string_view tileName) const;

    static std::unique_ptr<TiledTileset> LoadFromFile(const AssetFile& file);
};

}  // namespace mh
