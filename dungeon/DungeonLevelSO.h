#pragma once
// A dungeon level: its name, the room templates its builds may use and the room node graphs one of which
// is drawn for each build. The level asset is also the key of every per-level table (enemy counts and
// mixes, enemy health, chest contents), compared by identity.

#include <string>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct RoomTemplateSO;
struct RoomNodeGraphSO;

struct DungeonLevelSO : DataAsset {
    // Shown upper-cased in the level title and the high-score entry.
    std::string levelName;
    std::vector<const RoomTemplateSO*> roomTemplateList;
    std::vector<const RoomNodeGraphSO*> roomNodeGraphList;

    void Fields(FieldVisitor& v);
};

}  // namespace mh
