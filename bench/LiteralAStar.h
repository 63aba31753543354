/*
 * Finds a path between two cells of a room, or reports that there is none. BuildPath shifts the
 * ends to grid coordinates and sets up the lists, FindShortestPath repeatedly takes the cheapest
 * open node and closes it, and EvaluateCurrentNodeNeighbours opens or improves the nodes around
 * it. Costs and parent links are written into the shared nodes, while open and closed membership
 * lives in the containers passed along.
 */
#pragma once
// The A* search in its literal form, the baseline the game's search is measured against (bench/astar.cpp,
// and the busy fight in bench/fight.cpp): the whole open list sorted at every step, open-list
// membership by linear search, a hash set as the closed set, over the same node grid and room view as
// the game's search, with the same rules for neighbours and costs.

#include <algorithm>
#include <optional>
#include <stack>
#include <unordered_set>
#include <vector>

#include "enemies/AStar.h"
#include "enemies/GridNodes.h"

namespace mh::literal {

using ClosedSet = std::unordered_set<const Node*>;

inline Node* GetValidNodeNeighbour(int x, int y, GridNodes& gridNodes, const ClosedSet& closedNodeHashSet,
                                   const AStarRoomView& room) {
    // The upper bounds are excluded, so the last column and top row are not searched: with bounds
    // 0 to 63, x may be 0 to 62. Checking first also keeps the array indexes below in range.
    if (x < 0 || x >= room.templateUpperBounds.x - room.templateLowerBounds.x || y < 0 ||
        y >= room.templateUpperBounds.y - room.templateLowerBounds.y) {
        return nullptr;
    }
    Node* neighbourNode = gridNodes.GetGridNode(x, y);
    // A 0 in either array blocks the cell; a closed node is refused too, so its cost is final.
    if (room.aStarMovementPenalty[room.Index(x, y)] == 0 || room.aStarItemObstacles[room.Index(x, y)] == 0 ||
        closedNodeHashSet.contains(neighbourNode)) {
        return nullptr;
    }
    return neighbourNode;
}

inline void EvaluateCurrentNodeNeighbours(Node* currentNode, Node* targetNode, GridNodes& gridNodes,
                                          std::vector<Node*>& openNodeList,
                                          const ClosedSet& closedNodeHashSet, const AStarRoomView& room) {
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            Node* neighbour =
                GetValidNodeNeighbour(currentNode->gridPosition.x + i, currentNode->gridPosition.y + j,
                                      gridNodes, closedNodeHashSet, room);
            if (neighbour == nullptr) continue;
            int penalty =
                room.aStarMovementPenalty[room.Index(neighbour->gridPosition.x, neighbour->gridPosition.y)];
            // Entering a cell adds its penalty to the step: from a cost of 100, a diagonal step of
            // 14 onto a cell of penalty 40 gives 154.
            int newCost = currentNode->gCost + AStar::GetDistance(*currentNode, *neighbour) + penalty;
            bool inOpen =
                std::find(openNodeList.begin(), openNodeList.end(), neighbour) != openNodeList.end();
            // A node outside the open list is new here, as closed ones were refused, so its old
            // gCost is ignored.
            if (newCost < neighbour->gCost || !inOpen) {
                neighbour->gCost = newCost;
                neighbour->hCost = AStar::GetDistance(*neighbour, *targetNode);
                neighbour->parentNode = currentNode;
                // An improved node already in the list is not added twice; the next sort moves it
                // to its new place.
                if (!inOpen) openNodeList.push_back(neighbour);
            }
        }
    }
}

inline Node* FindShortestPath(Node* startNode, Node* targetNode, GridNodes& gridNodes,
                              std::vector<Node*>& openNodeList, ClosedSet& closedNodeHashSet,
                              const AStarRoomView& room) {
    openNodeList.push_back(startNode);
    while (!openNodeList.empty()) {
        std::sort(openNodeList.begin(), openNodeList.end(),
                  [](const Node* a, const Node* b) { return a->CompareTo(*b) < 0; });
        Node* currentNode = openNodeList.front();
        openNodeList.erase(openNodeList.begin());
        // Tested on removal, not on discovery, so a cheaper way to the target can still replace
        // the first one found while it waits in the list.
        if (currentNode == targetNode) return currentNode;
        closedNodeHashSet.insert(currentNode);
        EvaluateCurrentNodeNeighbours(currentNode, targetNode, gridNodes, openNodeList, closedNodeHashSet,
                                      room);
    }
    return nullptr;
}

inline std::optional<std::stack<Vector3>> BuildPath(const AStarRoomView& room, Vector3Int start,
                                                    Vector3Int end) {
    // Cells become offsets from the room's lower corner: with lower bounds (-5, 3), start (2, 7)
    // becomes (7, 4).
    start = start - Vector3Int(room.templateLowerBounds.x, room.templateLowerBounds.y, 0);
    end = end - Vector3Int(room.templateLowerBounds.x, room.templateLowerBounds.y, 0);
    std::vector<Node*> openNodeList;
    ClosedSet closedNodeHashSet;
    GridNodes gridNodes(room.width(), room.height());
    Node* startNode = gridNodes.GetGridNode(start.x, start.y);
    Node* targetNode = gridNodes.GetGridNode(end.x, end.y);
    // A blocked target passes this check but is refused as a neighbour, so unless it is also the
    // start, the open list runs empty and no path results.
    if (startNode == nullptr || targetNode == nullptr) return std::nullopt;
    Node* endPathNode =
        FindShortestPath(startNode, targetNode, gridNodes, openNodeList, closedNodeHashSet, room);
    if (endPathNode == nullptr) return std::nullopt;
    return AStar::CreatePathStack(endPathNode, room);
}

}  // namespace mh::literal
