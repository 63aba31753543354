#pragma once
// For content authors checking their rooms, run from the murkhold command line:
//   murkhold path --template T --from X,Y --to X,Y     RunPathCommand(T, {X, Y}, {X, Y})
// Expects the game's types registered and the asset roots set.

#include <string>

#include "platform/runtime/Math.h"

namespace mh {

// Sets the room template up on its own, as drawn (every doorway open), and searches the enemies' path
// between two of its template cells. The template is named as an asset path ("rooms/SmallRoom_A.tmj") or
// as the file a user would type: from the working folder ("assets/rooms/SmallRoom_A.tmj") or absolute,
// inside an asset folder. Prints the path's cells from start to target on one line and the target's
// gCost on the next, or "no path". Returns 0 for a path, 1 for "no path", 2 when the template does not
// load, lies outside the assets folder, or a cell lies outside the room.
int RunPathCommand(const std::string& typedPath, Vector2Int from, Vector2Int to);

}  // namespace mh
