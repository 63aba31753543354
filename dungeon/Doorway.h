#pragma once
// An opening in a room's wall through which two rooms are joined. Authored inside a room template (the
// "objects" layer of its Tiled map); the builder gives every placed room its own copies, so marking a
// room's doorways never touches the template.

#include "dungeon/Orientation.h"
#include "platform/runtime/Math.h"

namespace mh {

class Prefab;

struct Doorway {
    // The doorway's cell, in template cells.
    Vector2Int position;
    Orientation orientation = Orientation::north;
    // The door placed here when the doorway is connected; may be absent.
    const Prefab* doorPrefab = nullptr;
    // The block of wall tiles copied over the opening when the doorway stays unconnected (template cells).
    Vector2Int doorwayStartCopyPosition;
    int doorwayCopyTileWidth = 0;
    int doorwayCopyTileHeight = 0;
    // Joined to a doorway of another room.
    bool isConnected = false;
    // May no longer be used to join a room: already joined, or tried and failed.
    bool isUnavailable = false;
};

}  // namespace mh
