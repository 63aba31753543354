#pragma once
// A room node graph: the rooms and corridors of one dungeon layout and how they hang together, drawn in an
// authoring tool and only read by the game. The builder walks it breadth-first from its entrance node.
//
//   { "roomNodeTypeList": "data/dungeon/RoomNodeTypeList.json",
//     "roomNodeList": [ { "id": "entrance", "roomNodeType": "data/dungeon/types/Entrance.json",
//                         "parentRoomNodeIDList": [], "childRoomNodeIDList": ["c1"] }, ... ] }
//
// The graph rules (one entrance without parent, a tree, every child id names a node, at most three
// corridors from a room) are the authoring side's to keep; `murkhold validate` checks them.

#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dungeon/RoomNodeSO.h"
#include "platform/runtime/Assets.h"

namespace mh {

struct RoomNodeTypeSO;
struct RoomNodeTypeListSO;

struct RoomNodeGraphSO : DataAsset {
    const RoomNodeTypeListSO* roomNodeTypeList = nullptr;
    // Every node, in authoring order. Not resized after loading, so pointers to nodes stay valid.
    std::vector<RoomNodeSO> roomNodeList;
    // Node by id; built when the graph loads, never stored.
    std::unordered_map<std::string, const RoomNodeSO*> roomNodeDictionary;

    RoomNodeGraphSO() = default;
    RoomNodeGraphSO(const RoomNodeGraphSO&) = delete;
    RoomNodeGraphSO& operator=(const RoomNodeGraphSO&) = delete;

    // Reading the fields also rebuilds the dictionary and ties every node to this graph, which is what
    // loading the asset needs.
    void Fields(FieldVisitor& v);
    // Rebuilds roomNodeDictionary from roomNodeList; a repeated id is not an error, the later node wins.
    // Graphs made in code call this once their node list is complete.
    void LoadRoomNodeDictionary();

    // The first node of roomNodeList whose type is that very asset, or null.
    const RoomNodeSO* GetRoomNode(const RoomNodeTypeSO* roomNodeType) const;
    // The node with that id, or null.
    const RoomNodeSO* GetRoomNode(std::string_view roomNodeID) const;
    // A lazy sequence over parent's child ids, yielding each id's node (null for an id that names no node).
    auto GetChildRoomNodes(const RoomNodeSO& parentRoomNode) const {
        return std::ranges::transform_view(parentRoomNode.childRoomNodeIDList,
                                           [this](const std::string& id) { return GetRoomNode(id); });
    }
};

}  // namespace mh
