#pragma once
// One kind of room node: entrance, corridor, small room, boss room, ... Types without any flag are
// ordinary rooms; their templates are found by the identity of the type asset.

#include <string>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct RoomNodeTypeSO : DataAsset {
    std::string roomNodeTypeName;
    // Offered in the graph editor's type menu; not read while playing.
    bool displayInNodeGraphEditor = true;
    // The generic corridor of graphs: the builder swaps it for the north-south or east-west corridor that
    // fits the doorway it grows from.
    bool isCorridor = false;
    bool isCorridorNS = false;
    bool isCorridorEW = false;
    bool isEntrance = false;
    bool isBossRoom = false;
    // The editor's type for a node without a type; not read while playing.
    bool isNone = false;

    void Fields(FieldVisitor& v) {
        v("roomNodeTypeName", roomNodeTypeName);
        v("displayInNodeGraphEditor", displayInNodeGraphEditor);
        v("isCorridor", isCorridor);
        v("isCorridorNS", isCorridorNS);
        v("isCorridorEW", isCorridorEW);
        v("isEntrance", isEntrance);
        v("isBossRoom", isBossRoom);
        v("isNone", isNone);
    }
};

}  // namespace mh
