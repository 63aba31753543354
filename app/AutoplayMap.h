#pragma once
// The autoplay bot's map of the level in play: the cells of every room (but one left out: the boss room
// until its doors open), put together in dungeon cells, which of them the player can stand on, how far each
// lies from a wall, and paths between them through the enemies' A* (enemies/AStar.h) run over the whole map
// at once.
//
// A cell is solid when the room's collision layer holds a tile the player collides with there, when it
// lies outside every room, or while a movable prop covers it. The A* cost of entering a cell grows next to
// walls, so paths keep the player's body off corners, and on tiles enemies may not walk (which the player
// may cross, though the bot avoids them).
//
// The map reads the rooms once per Build; RefreshProps takes the props' cells again. Rooms belong to the
// dungeon builder, so a map is rebuilt whenever a level is built.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh {

class Grid;
class RoomDictionary;
struct Room;

class AutoplayMap {
public:
    // Reads every room of the builder's map but leaveOut. False (and an empty map) when there is none.
    bool Build(const RoomDictionary& rooms, const Room* leaveOut);
    // Takes the cells the movable props cover again.
    void RefreshProps();
    bool empty() const { return width_ == 0; }

    Vector2Int CellAt(Vector2 world) const;
    Vector2 Centre(Vector2Int cell) const;
    bool Walkable(Vector2Int cell) const;
    // Steps (in eight directions) to the nearest solid cell, at most 3; 0 for a solid cell.
    int Clearance(Vector2Int cell) const;
    // The room holding the cell, or null.
    const Room* RoomAt(Vector2Int cell) const;

    // The walkable cell nearest to cell (by rings, at most radius away) with at least that clearance,
    // limited to the room when one is given.
    std::optional<Vector2Int> NearestStandable(Vector2Int cell, int radius, int minClearance,
                                               const Room* within = nullptr) const;
    // World positions of cell centres from the start's cell to the target's; empty when there is no way.
    std::vector<Vector2> Path(Vector2 from, Vector2 to) const;
    // A body of that radius could slide straight from a to b without touching a solid cell.
    bool Clear(Vector2 a, Vector2 b, float bodyRadius) const;

private:
    size_t Index(int x, int y) const { return size_t(x) * size_t(height_) + size_t(y); }
    bool Inside(Vector2Int cell) const {
        return cell.x >= min_.x && cell.y >= min_.y && cell.x < min_.x + width_ && cell.y < min_.y + height_;
    }
    void UpdateCosts();

    struct RoomCells {
        const Room* room;
        Vector2Int offset;  // dungeon cell − template cell
    };
    std::vector<RoomCells> rooms_;
    // The first room's grid turns cells into world positions; gridOffset_ is dungeon cell − its cell.
    const Grid* grid_ = nullptr;
    Vector2Int gridOffset_{};
    // The grid's origin and cell size, taken at the build (rooms do not move).
    Vector2 origin_{};
    Vector2 cellSize_{1, 1};
    // Dungeon cells covered, with one solid cell of margin all round (A* never enters the last column and
    // row of what it searches).
    Vector2Int min_{};
    int width_ = 0, height_ = 0;
    // Column by column (x * height + y), as A* reads them.
    std::vector<uint8_t> solidTile_;    // the room's walls
    std::vector<uint8_t> avoid_;        // tiles enemies do not walk on
    std::vector<uint8_t> propCovered_;  // movable props
    std::vector<const Room*> roomOf_;
    std::vector<uint8_t> clearance_;
    std::vector<int> penalty_;
    std::vector<int> obstacles_;
};

}  // namespace mh
