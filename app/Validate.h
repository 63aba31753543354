#pragma once
// `murkhold validate`: every authoring check over every asset — the dungeon content (node types, levels,
// graphs, room templates), the movement data, the input bindings, the enemies and the rooms' fights — one
// line per finding naming the file.
// Exit status 0 when there are none.

#include <string>
#include <vector>

namespace mh {

std::vector<std::string> ValidateMovementContent();
std::vector<std::string> ValidateInputBindings();
// The enemy kinds (data/enemies/, their movement files aside) and every fighting room of every level: the
// room can spawn an enemy there (spawn parameters, a count above 0, spawn cells, a table with an enemy for
// the level) and its table names enemies the spawner can make.
std::vector<std::string> ValidateEnemyContent();
// The props and chest spawners placed in the room templates (app/ValidateItems.cpp): each prop on floor,
// every doorway still reaching every other with the props' colliders in place, and each chest spawner's
// ranges, level lists and chest template.
std::vector<std::string> ValidateItemContent();
struct RoomTemplateSO;
std::vector<std::string> CheckRoomProps(const RoomTemplateSO& room);
int RunValidate();

}  // namespace mh
