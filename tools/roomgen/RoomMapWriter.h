#pragma once
// Works out a room's six tile layers, doorways and spawn cells from its drawing and writes them as a Tiled
// map (.tmj) over the dungeon tileset.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/roomgen/RoomLayout.h"

namespace mh::roomgen {

// Tile names to local ids, read from a Tiled tileset (.tsj) whose tiles carry a "name" property.
struct TileNames {
    std::map<std::string, int, std::less<>> ids;
    // Reads the tileset text; false (and a finding in errors) when it cannot be used.
    bool Read(std::string_view tsjText, const std::string& source, std::vector<std::string>& errors);
};

// Every doorway gap is this many cells across, so that the gaps of two joined rooms line up.
inline constexpr int kDoorwayGap = 3;

// The map as JSON text, or "" with findings appended to errors. tilesetSource is how the map names the
// tileset ("../tilesets/dungeon.tsj").
std::string WriteRoomMap(const RoomLayout& layout, const TileNames& tiles, const std::string& tilesetSource,
                         std::vector<std::string>& errors);

}  // namespace mh::roomgen
