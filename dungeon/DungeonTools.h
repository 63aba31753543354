#pragma once
// Tools for content authors, run from the murkhold command line:
//   murkhold dungeon --level N --seed S --png FILE   RunDungeonCommand(N, S, FILE)
//   murkhold validate                                RunValidateCommand()
// Both expect the game's types registered and the asset roots set.

#include <cstdint>
#include <string>
#include <vector>

namespace mh {

// The asset path of level N of the game (1-based): "data/dungeon/levels/Level<N>.json".
std::string DungeonLevelPath(int level);

// Builds level N with the seed and draws the layout into a PNG: rooms filled by their type's colour with
// their walls darker, doorways marked (connected bright, walled-up dark), the joins as lines from room to
// room through their doorways, the entrance and the boss room outlined and named. Prints one line about
// the build. Returns 0 on success, 1 when the level does not build or the file cannot be written, 2 for
// a level that does not exist.
int RunDungeonCommand(int level, uint64_t seed, const std::string& pngPath);

// Every authoring check of the dungeon content: the node type list, every level, graph and room template
// below the asset roots (data/dungeon/levels, data/dungeon/graphs, rooms). One line per finding, naming
// the file (and the node or doorway).
std::vector<std::string> ValidateDungeonContent();

// Prints the findings of ValidateDungeonContent, one per line, then a summary; 0 when there are none.
int RunValidateCommand();

}  // namespace mh
