#pragma once
// How many enemies a room holds in one dungeon level and how fast they come. Authored in a room template
// (its "roomEnemySpawnParameters" map property), one entry per level.

#include "dungeon/DungeonLevelSO.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct RoomEnemySpawnParameters {
    const DungeonLevelSO* dungeonLevel = nullptr;
    // The number of enemies is drawn from min inclusive to max exclusive (equal bounds give that value).
    int minTotalEnemiesToSpawn = 0;
    int maxTotalEnemiesToSpawn = 0;
    int minConcurrentEnemies = 0;
    int maxConcurrentEnemies = 0;
    // Seconds between spawns.
    int minSpawnInterval = 0;
    int maxSpawnInterval = 0;

    void Fields(FieldVisitor& v) {
        v("dungeonLevel", dungeonLevel);
        v("minTotalEnemiesToSpawn", minTotalEnemiesToSpawn);
        v("maxTotalEnemiesToSpawn", maxTotalEnemiesToSpawn);
        v("minConcurrentEnemies", minConcurrentEnemies);
        v("maxConcurrentEnemies", maxConcurrentEnemies);
        v("minSpawnInterval", minSpawnInterval);
        v("maxSpawnInterval", maxSpawnInterval);
    }
};

}  // namespace mh
