/*
 * Draws a room's enemy count for a level: the spawn list is scanned for the entry holding that
 * very level pointer, and a random draw between its two totals follows.
 */
#include "dungeon/Room.h"

#include <algorithm>

#include "platform/runtime/Random.h"

namespace mh {

int Room::GetNumberOfEnemiesToSpawn(const DungeonLevelSO* dungeonLevel) const {
    const RoomEnemySpawnParameters* p = GetRoomEnemySpawnParameters(dungeonLevel);
    if (!p) return 0;
    // The clamp matters when authored bounds are negative.
    return std::max(Random::Range(RandomStream::Spawns, p->minTotalEnemiesToSpawn, p->maxTotalEnemiesToSpawn),
                    0);
}

const RoomEnemySpawnParameters* Room::GetRoomEnemySpawnParameters(const DungeonLevelSO* dungeonLevel) const {
    for (const RoomEnemySpawnParameters& p : roomLevelEnemySpawnParametersList)
        if (p.dungeonLevel == dungeonLevel) return &p;
    return nullptr;
}

}  // namespace mh
