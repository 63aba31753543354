#pragma once
// One node of a room node graph: a room or corridor to place. Nodes are written inside their graph's file
// and live as long as the graph.

#include <string>
#include <vector>

#include "dungeon/RoomNodeTypeListSO.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct RoomNodeGraphSO;

struct RoomNodeSO {
    // Unique within the graph; becomes the placed room's id.
    std::string id;
    // Empty for the entrance; the builder uses only the first.
    std::vector<std::string> parentRoomNodeIDList;
    // In the order the builder visits them.
    std::vector<std::string> childRoomNodeIDList;
    // The graph that owns the node (set when the graph loads).
    const RoomNodeGraphSO* roomNodeGraph = nullptr;
    const RoomNodeTypeSO* roomNodeType = nullptr;
    // The type list offered when the node was authored; the graph's own list unless the node names one.
    const RoomNodeTypeListSO* roomNodeTypeList = nullptr;

    void Fields(FieldVisitor& v) {
        v("id", id);
        v("parentRoomNodeIDList", parentRoomNodeIDList);
        v("childRoomNodeIDList", childRoomNodeIDList);
        v("roomNodeType", roomNodeType);
        v("roomNodeTypeList", roomNodeTypeList);
    }
};

}  // namespace mh
