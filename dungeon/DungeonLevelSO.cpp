#include "dungeon/DungeonLevelSO.h"

#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomTemplateSO.h"

namespace mh {

void DungeonLevelSO::Fields(FieldVisitor& v) {
    v("levelName", levelName);
    v("roomTemplateList", roomTemplateList);
    v("roomNodeGraphList", roomNodeGraphList);
}

}  // namespace mh
