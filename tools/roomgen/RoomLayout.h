#pragma once
// A room template written as text: a short header of properties and the room drawn as ASCII art, one
// character per cell, rows from the top as in Tiled. murkhold-roomgen turns it into a Tiled map (.tmj)
// with the six tile layers worked out from the drawing (see assets/rooms/layouts/README.md).

#include <string>
#include <string_view>
#include <vector>

namespace mh::roomgen {

struct SpawnParameters {
    std::string level;
    int minTotal = 0, maxTotal = 0, minConcurrent = 0, maxConcurrent = 0, minInterval = 0, maxInterval = 0;
};

struct EnemyChoice {
    std::string level;
    std::string enemy;
    int ratio = 0;
};

// A letter of the drawing that stands for floor with a prop (or a chest spawner) on it.
struct PropSymbol {
    char symbol = 0;
    std::string templatePath;
};

struct RoomLayout {
    std::string source;  // the layout's file, for messages
    std::string guid;
    std::string roomNodeType;
    std::string prefab;
    std::string ambientMusic;
    std::string battleMusic;
    // Door templates by wall: north, east, south, west (empty: no door).
    std::string doorPrefab[4];
    std::vector<SpawnParameters> spawnParameters;
    std::vector<EnemyChoice> enemies;
    std::vector<PropSymbol> props;
    // The drawing, top row first; every row as wide as the first.
    std::vector<std::string> rows;
    int mapFirstLine = 0;  // the file line of rows[0]

    int width() const { return rows.empty() ? 0 : int(rows[0].size()); }
    int height() const { return int(rows.size()); }
    // The template a drawing character places, or null for a plain cell character.
    const PropSymbol* PropFor(char c) const {
        for (const PropSymbol& p : props)
            if (p.symbol == c) return &p;
        return nullptr;
    }
};

// Reads a layout; every finding is appended to errors as "<source>:<line>: <what>".
bool ParseRoomLayout(std::string_view text, std::string source, RoomLayout& out,
                     std::vector<std::string>& errors);

}  // namespace mh::roomgen
