/*
 * Ties the nodes of a freshly read graph to it and answers node lookups, by type through a scan of
 * the list and by id through a dictionary of pointers into that list.
 */
#include "dungeon/RoomNodeGraphSO.h"

#include "dungeon/RoomNodeTypeListSO.h"

namespace mh {

void RoomNodeGraphSO::Fields(FieldVisitor& v) {
    v("roomNodeTypeList", roomNodeTypeList);
    v("roomNodeList", roomNodeList);
    // Runs after both reads above, because it passes the graph's type list down to nodes that name
    // none.
    for (RoomNodeSO& node : roomNodeList) {
        node.roomNodeGraph = this;
        if (!node.roomNodeTypeList) node.roomNodeTypeList = roomNodeTypeList;
    }
    LoadRoomNodeDictionary();
}

void RoomNodeGraphSO::LoadRoomNodeDictionary() {
    // Clearing first drops pointers into an earlier node list.
    roomNodeDictionary.clear();
    for (const RoomNodeSO& node : roomNodeList)
        roomNodeDictionary[node.id] = &node;
}

const RoomNodeSO* RoomNodeGraphSO::GetRoomNode(const RoomNodeTypeSO* roomNodeType) const {
    for (const RoomNodeSO& node : roomNodeList)
        if (node.roomNodeType == roomNodeType) return &node;
    return nullptr;
}

const RoomNodeSO* RoomNodeGraphSO::GetRoomNode(std::string_view roomNodeID) const {
    // The dictionary is keyed by std::string; ids are short, so the temporary costs next to nothing.
    auto it = roomNodeDictionary.find(std::string(roomNodeID));
    return it == roomNodeDictionary.end() ? nullptr : it->second;
}

}  // namespace mh
