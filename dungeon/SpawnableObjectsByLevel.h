#pragma once
// One row of a table of weighted choices that differ by dungeon level (enemies of a room, weapons of a
// chest): the level the row applies to and its choices.

#include <vector>

#include "dungeon/DungeonLevelSO.h"
#include "dungeon/SpawnableObjectRatio.h"

namespace mh {

template <class T>
struct SpawnableObjectsByLevel {
    const DungeonLevelSO* dungeonLevel = nullptr;
    std::vector<SpawnableObjectRatio<T>> spawnableObjectRatioList;

    void Fields(FieldVisitor& v) {
        v("dungeonLevel", dungeonLevel);
        v("spawnableObjectRatioList", spawnableObjectRatioList);
    }
};

}  // namespace mh
