#pragma once
// A room placed in the dungeon: made by the builder from a room template for one graph node, it carries
// the template's data, the room's place in dungeon cells, its own copies of the doorways and the marks
// that play sets later (visited, lit, cleared). Rooms belong to the builder's room map from their build
// until the next level's build.
//
// Template and dungeon cells differ by the room's offset, lowerBounds − templateLowerBounds; bounds are
// inclusive on both sides.

#include <span>
#include <string>
#include <vector>

#include "dungeon/Doorway.h"
#include "dungeon/RoomEnemySpawnParameters.h"
#include "dungeon/SpawnableObjectsByLevel.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class Prefab;
class InstantiatedRoom;
struct DungeonLevelSO;
struct EnemyDetailsSO;
struct MusicTrackSO;
struct RoomNodeTypeSO;
struct RoomTemplateSO;

struct Room {
    // The graph node's id.
    std::string id;
    // The template's guid.
    std::string templateID;
    const Prefab* prefab = nullptr;
    // The template's type; for corridors the north-south or east-west type.
    const RoomNodeTypeSO* roomNodeType = nullptr;
    const MusicTrackSO* battleMusic = nullptr;
    const MusicTrackSO* ambientMusic = nullptr;
    // Dungeon cells, inclusive.
    Vector2Int lowerBounds;
    Vector2Int upperBounds;
    // The template's extent, template cells.
    Vector2Int templateLowerBounds;
    Vector2Int templateUpperBounds;
    // The template's own tables, shared and only read. Template cells.
    std::span<const Vector2Int> spawnPositionArray;
    std::span<const SpawnableObjectsByLevel<EnemyDetailsSO>> enemiesByLevelList;
    std::span<const RoomEnemySpawnParameters> roomLevelEnemySpawnParametersList;
    std::vector<std::string> childRoomIDList;
    // "" for the entrance.
    std::string parentRoomID;
    // This room's own copies of the template's doorways.
    std::vector<Doorway> doorWayList;
    bool isPositioned = false;
    // The room's component in the scene, once created.
    Weak<InstantiatedRoom> instantiatedRoom;
    bool isLit = false;
    bool isClearedOfEnemies = false;
    bool isPreviouslyVisited = false;
    // The template the room was made from, for the parts that read its tile layers.
    const RoomTemplateSO* roomTemplate = nullptr;

    // A fresh draw from the first spawn parameters of that very level: min inclusive to max exclusive
    // (equal bounds give that value), and never below 0. 0 when the room has no parameters for the level.
    int GetNumberOfEnemiesToSpawn(const DungeonLevelSO* dungeonLevel) const;
    // The first spawn parameters of that level, or null.
    const RoomEnemySpawnParameters* GetRoomEnemySpawnParameters(const DungeonLevelSO* dungeonLevel) const;
};

}  // namespace mh
