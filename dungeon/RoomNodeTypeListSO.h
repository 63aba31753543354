#pragma once
// Every room node type. Order matters: where a type is looked up by a flag, the first type with the flag
// is taken.

#include <vector>

#include "dungeon/RoomNodeTypeSO.h"

namespace mh {

struct RoomNodeTypeListSO : DataAsset {
    std::vector<const RoomNodeTypeSO*> list;

    void Fields(FieldVisitor& v) { v("list", list); }
};

}  // namespace mh
