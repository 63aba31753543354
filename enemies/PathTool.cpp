/*
 * Turns the typed name into an asset path, loads the template, checks both cells against its
 * bounds and only then builds a room in a World local to the call. The path found is a stack of
 * world positions, which is turned back into cells and priced again from the room's penalties.
 * Each failed stage prints its reason and returns, so the later ones can rely on a loaded template
 * and on cells within bounds.
 */
#include "enemies/PathTool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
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

// Root and file both go through here before they are compared, so that links and ".." parts cannot
// make one folder look like two. When resolving fails, only the text of the path is tidied.
std::filesystem::path Canonical(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path c = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : c;
}

// The asset path of what was typed: an asset path as it stands; a file on disk (from the working folder
// or absolute) as its path below the asset root holding it; and a path that begins with the name of an
// asset root's folder ("assets/rooms/SmallRoom_A.tmj" typed from somewhere else) without that name.
// Empty when none fits, with the reason in why.
std::string AssetPathOf(const std::string& typed, std::string& why) {
    namespace fs = std::filesystem;
    std::string unused;
    // Tried first, so an asset path wins over a file of the same name in the working folder.
    if (!Assets::Locate(typed, unused).empty()) return typed;
    fs::path onDisk(typed);
    std::error_code ec;
    if (fs::is_regular_file(onDisk, ec)) {
        fs::path file = Canonical(onDisk);
        for (const fs::path& root : Assets::Roots()) {
            fs::path below = file.lexically_relative(Canonical(root));
            // A file outside the root gives a path starting with "..", and one on another drive
            // gives an empty path; either way the next root is tried.
            if (!below.empty() && *below.begin() != "..") return below.generic_string();
        }
        std::string roots;
        for (const fs::path& root : Assets::Roots())
            roots += (roots.empty() ? "" : ", ") + Canonical(root).string();
        why = "lies outside the assets folder (" + roots + ")";
        return {};
    }
    // At least two parts are needed: the first is matched against a root's folder name, the rest
    // must name an asset.
    if (onDisk.is_relative() && std::distance(onDisk.begin(), onDisk.end()) > 1) {
        fs::path rest;
        for (auto part = std::next(onDisk.begin()); part != onDisk.end(); ++part)
            rest /= *part;
        for (const fs::path& root : Assets::Roots())
            if (Canonical(root).filename() == *onDisk.begin() &&
                !Assets::Locate(rest.generic_string(), unused).empty())
                return rest.generic_string();
    }
    why = "is not a room template that loads";
    return {};
}
}  // namespace

int RunPathCommand(const std::string& typedPath, Vector2Int from, Vector2Int to) {
    std::string why;
    std::string templatePath = AssetPathOf(typedPath, why);
    if (templatePath.empty()) {
        std::printf("path: %s %s\n", typedPath.c_str(), why.c_str());
        return 2;
    }
    const RoomTemplateSO* roomTemplate = Assets::Load<RoomTemplateSO>(templatePath);
    if (!roomTemplate) {
        std::printf("path: %s is not a room template that loads\n", typedPath.c_str());
        return 2;
    }
    for (Vector2Int cell : {from, to}) {
        Vector2Int lo = roomTemplate->lowerBounds, hi = roomTemplate->upperBounds;
        if (cell.x < lo.x || cell.y < lo.y || cell.x > hi.x || cell.y > hi.y) {
            std::printf("path: %s lies outside %s, whose cells run from %s to %s\n", CellText(cell).c_str(),
                        templatePath.c_str(), CellText(lo).c_str(), CellText(hi).c_str());
            return 2;
        }
    }

    // Declared before the room, so it is destroyed after the room that was created in it.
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
    // The start is on top, so popping gives the cells in walking order and leaves the stack empty.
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
        // The start is never entered by a step, so it adds neither distance nor penalty.
        if (i == 0) continue;
        int dx = std::abs(cells[i].x - cells[i - 1].x), dy = std::abs(cells[i].y - cells[i - 1].y);
        // Penalties are indexed from the room's lower corner: with lowerBounds (-3, 2), cell (0,
        // 4) is local (3, 2).
        Vector2Int local = cells[i] - roomTemplate->lowerBounds;
        gCost += 10 * std::max(dx, dy) + 4 * std::min(dx, dy) +
                 room.aStarMovementPenalty[room.GridIndex(local.x, local.y)];
    }
    std::printf("path: %s\n", line.c_str());
    std::printf("gCost: %d\n", gCost);
    return 0;
}

}  // namespace mh
