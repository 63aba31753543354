/*
 * Finds the A* path between two cells of one room template and prints its cells and cost. The
 * template is loaded, both cells are checked against its bounds, and the room is set up alone with
 * every doorway open. The path comes back as a stack of world positions, which is turned into
 * cells again before the cost is summed. The result is 0 for a path, 1 for none and 2 for unusable
 * input.
 */
#include "rooms/PathTool.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dungeon/RoomTemplateSO.h"
#include "enemies/AStar.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/StandaloneRoom.h"

namespace mh {

namespace {
std::string CellText(Vector2Int c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}
}  // namespace

int RunPathCommand(const std::string& templatePath, Vector2Int from, Vector2Int to) {
    const RoomTemplateSO* roomTemplate = Assets::Load<RoomTemplateSO>(templatePath);
    if (!roomTemplate) {
        std::printf("path: %s is not a room template that loads\n", templatePath.c_str());
        return 2;
    }
    for (Vector2Int cell : {from, to}) {
        Vector2Int lo = roomTemplate->lowerBounds, hi = roomTemplate->upperBounds;
        // Both bounds are inclusive: with cells from (0, 0) to (9, 9), (9, 9) passes and (10, 9)
        // is refused.
        if (cell.x < lo.x || cell.y < lo.y || cell.x > hi.x || cell.y > hi.y) {
            std::printf("path: %s lies outside %s, whose cells run from %s to %s\n", CellText(cell).c_str(),
                        templatePath.c_str(), CellText(lo).c_str(), CellText(hi).c_str());
            return 2;
        }
    }

    // Declared before the room, whose destructor still needs the world to destroy its entity.
    World world;
    std::unique_ptr<StandaloneRoom> standalone = StandaloneRoom::Create(world, *roomTemplate, true);
    if (!standalone) {
        std::printf("path: %s cannot be set up as a room\n", templatePath.c_str());
        return 2;
    }
    const InstantiatedRoom& room = *standalone->instantiatedRoom;
    auto path = AStar::BuildPath(standalone->room, {from.x, from.y, 0}, {to.x, to.y, 0});
    if (!path || !room.grid) {
        std::printf("no path\n");
        return 1;
    }

    std::vector<Vector2Int> cells;
    while (!path->empty()) {
        Vector3Int c = room.grid->WorldToCell(path->top());
        cells.push_back({c.x, c.y});
        path->pop();
    }
    // The target's gCost is the sum of its steps: 10 straight or 14 diagonal, plus the penalty of each
    // cell entered.
    int gCost = 0;
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += (i ? " " : "") + CellText(cells[i]);
        if (i == 0) continue;
        int dx = std::abs(cells[i].x - cells[i - 1].x), dy = std::abs(cells[i].y - cells[i - 1].y);
        Vector2Int local = cells[i] - roomTemplate->lowerBounds;
        // A diagonal step onto ordinary floor costs 10 + 4 + 40 = 54, a straight one onto the
        // preferred path 10 + 0 + 1 = 11.
        gCost += 10 * std::max(dx, dy) + 4 * std::min(dx, dy) +
                 room.aStarMovementPenalty[room.GridIndex(local.x, local.y)];
    }
    std::printf("path: %s\n", line.c_str());
    std::printf("gCost: %d\n", gCost);
    return 0;
}

}  // namespace mh
