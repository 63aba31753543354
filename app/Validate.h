#pragma once
// `murkhold validate`: every authoring check over every asset — the dungeon content (node types, levels,
// graphs, room templates), the movement data, the input bindings — one line per finding naming the file.
// Exit status 0 when there are none.

#include <string>
#include <vector>

namespace mh {

std::vector<std::string> ValidateMovementContent();
std::vector<std::string> ValidateInputBindings();
int RunValidate();

}  // namespace mh
