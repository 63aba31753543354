#pragma once
// An authored room, loaded from a Tiled map (assets/rooms/<name>.tmj):
//   - map properties: "guid", "roomNodeType", "prefab" (asset paths), "ambientMusic", "battleMusic",
//     "enemiesByLevel" and "roomEnemySpawnParameters" (JSON lists in strings, their records written with
//     their field names and levels as asset paths), optionally "previousPrefab";
//   - six tile layers, each tagged by a string property "tag" with its role, kept here as cell data;
//   - an object layer "objects" holding "doorway" objects (properties "orientation", "doorPrefab", "copyX",
//     "copyY", "copyWidth", "copyHeight"), "spawn" objects and "prop" objects (property "template": the
//     object template of a prop or a chest spawner that the room places there), each on its cell.
// Cells have y pointing up: a tile at row r, column c is in cell (c, height − 1 − r); an object is in the
// cell under its centre. The room's extent is the whole map.
//
// The music properties name a music role, a plain word ("ambient", "battle", "bossBattle") that each level
// gives its own track for (DungeonLevelSO::musicTrackList), or the path of one track that plays in every
// level ("data/music/BossBattle.json"); empty leaves whatever plays playing. A room placed in a level gets
// the level's tracks through GetAmbientMusic and GetBattleMusic.
//
// A template is loaded with its tilesets, node type, prefabs and levels, so every reference is checked when
// it loads (the props' templates aside: validate checks those); a damaged map logs one error line naming
// the file and loads as null.
//
// The largest room is kMaxRoomCells × kMaxRoomCells cells (the biggest authored one is 28 × 24); a map
// above it, or a doorway copying more cells than that, is refused, as is a map file above
// kMaxJsonFileBytes (every limit is in platform/runtime/Limits.h).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dungeon/Doorway.h"
#include "dungeon/RoomEnemySpawnParameters.h"
#include "dungeon/RoomTileLayer.h"
#include "dungeon/SpawnableObjectsByLevel.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Limits.h"
#include "platform/runtime/Math.h"
#include "platform/tiles/TiledTileset.h"

namespace mh {

class Prefab;
struct DungeonLevelSO;
struct EnemyDetailsSO;
struct MusicTrackSO;
struct RoomNodeTypeSO;

struct RoomTemplateSO : DataAsset {
    // Unique key of the template; becomes the room's templateID.
    std::string guid;
    // The room's entity arrangement (carries the InstantiatedRoom).
    const Prefab* prefab = nullptr;
    // Authoring bookkeeping; not read while playing.
    const Prefab* previousPrefab = nullptr;
    // The music as the map names it: a track for every level, or else a role ("" for none).
    const MusicTrackSO* battleMusic = nullptr;
    const MusicTrackSO* ambientMusic = nullptr;
    std::string battleMusicRole;
    std::string ambientMusicRole;
    const RoomNodeTypeSO* roomNodeType = nullptr;
    // Template cells, inclusive: (0, 0) and (width − 1, height − 1).
    Vector2Int lowerBounds;
    Vector2Int upperBounds;
    std::vector<Doorway> doorwayList;
    std::vector<Vector2Int> spawnPositionArray;
    // Furniture and chest spawners: each template is placed with its root at the middle of its cell (plus
    // the root's own authored position), under the room's environment entity. Kept as paths and loaded
    // when a room is made: a chest spawner names levels, and the levels name this template.
    struct Prop {
        Vector2Int position;
        std::string templatePath;
    };
    std::vector<Prop> propList;
    std::vector<SpawnableObjectsByLevel<EnemyDetailsSO>> enemiesByLevelList;
    std::vector<RoomEnemySpawnParameters> roomEnemySpawnParametersList;

    // The map's tile data: the six tagged layers in map order, and the tilesets their gids refer to.
    struct TilesetReference {
        uint32_t firstGid = 1;
        const TiledTileset* tileset = nullptr;
    };
    int width = 0;
    int height = 0;
    std::vector<RoomTileLayer> tileLayers;
    std::vector<TilesetReference> tilesets;

    const std::vector<Doorway>& GetDoorwayList() const { return doorwayList; }
    // The music a room of this template plays in that level: the template's own track, or the level's
    // track for the template's role (null without a level, or for no music).
    const MusicTrackSO* GetAmbientMusic(const DungeonLevelSO* dungeonLevel) const;
    const MusicTrackSO* GetBattleMusic(const DungeonLevelSO* dungeonLevel) const;
    // The layer with that tag, or null.
    const RoomTileLayer* GetTileLayer(std::string_view tag) const;
    // The kind of the tile a gid shows (flip bits ignored); none for an empty cell or an art tile.
    TileKind GetTileKind(uint32_t gid) const;
    // The tile a gid shows (null for an empty cell) and its orientation in the cell, from the flip bits.
    const Tile* GetTile(uint32_t gid) const;
    static Matrix4x4 GetTransformMatrix(uint32_t gid);

    // Loading: the asset database calls this once the template exists, so rooms and levels that name each
    // other resolve.
    bool ReadAssetFile(const AssetFile& file);
};

}  // namespace mh
