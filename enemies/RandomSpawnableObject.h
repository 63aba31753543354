#pragma once
// Turns a table of weighted choices by level into one random pick for a level. Each choice gets an
// interval of draw values as wide as its ratio, numbered on across every row for the level; a draw from
// 0 to the total picks the choice whose interval holds it. Rows of other levels are skipped.
//
// The picker can be kept and asked again: every call rebuilds the intervals and draws anew.
//
// A ratio below 0 counts as 0: taken as it stands it would give an interval that ends before it starts
// and pull the next choice's interval back over the one before (validate reports such ratios).

#include <algorithm>
#include <span>
#include <vector>

#include "dungeon/SpawnableObjectsByLevel.h"
#include "platform/runtime/Random.h"

namespace mh {

template <class T>
class RandomSpawnableObject {
public:
    struct chanceBoundaries {
        const T* spawnableObject = nullptr;
        // First and last draw value (inclusive) that select it; a ratio of 0 gives low = high + 1.
        int lowBoundaryValue = 0;
        int highBoundaryValue = 0;
    };

    // The table is referenced, not copied: it must outlive the picker (tables live in assets). The draw
    // comes from the given stream: enemy picks from Spawns, chest contents from Drops.
    explicit RandomSpawnableObject(std::span<const SpawnableObjectsByLevel<T>> spawnableObjectsByLevelList,
                                   RandomStream stream = RandomStream::Spawns)
        : spawnableObjectsByLevelList(spawnableObjectsByLevelList), stream_(stream) {}

    // A pick for dungeonLevel (compared by identity), or null when the table offers nothing for it.
    const T* GetItem(const DungeonLevelSO* dungeonLevel) {
        int upperBoundary = -1;
        ratioValueTotal = 0;
        chanceBoundariesList.clear();
        for (const SpawnableObjectsByLevel<T>& row : spawnableObjectsByLevelList) {
            if (row.dungeonLevel != dungeonLevel) continue;
            for (const SpawnableObjectRatio<T>& entry : row.spawnableObjectRatioList) {
                int ratio = std::max(entry.ratio, 0);
                int lowerBoundary = upperBoundary + 1;
                upperBoundary = lowerBoundary + ratio - 1;
                ratioValueTotal += ratio;
                chanceBoundariesList.push_back({entry.dungeonObject, lowerBoundary, upperBoundary});
            }
        }
        if (chanceBoundariesList.empty()) return nullptr;
        int lookUpValue = Random::Range(stream_, 0, ratioValueTotal);
        for (const chanceBoundaries& c : chanceBoundariesList)
            if (lookUpValue >= c.lowBoundaryValue && lookUpValue <= c.highBoundaryValue)
                return c.spawnableObject;
        return nullptr;
    }

    // Sum of the ratios taken into the last pick.
    int ratioValueTotal = 0;
    // The interval of each choice taken into the last pick.
    std::vector<chanceBoundaries> chanceBoundariesList;
    std::span<const SpawnableObjectsByLevel<T>> spawnableObjectsByLevelList;

private:
    RandomStream stream_;
};

}  // namespace mh
