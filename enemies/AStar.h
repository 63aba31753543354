#pragma once
// A* over one room's cells, in eight directions: the walking path of an enemy from its cell to a target
// cell, as a stack of world positions at cell centres (popping yields the start cell first, the target
// last). Each step costs 10 straight or 14 diagonal plus the movement penalty of the cell entered; cells
// whose penalty is 0 or that a movable prop covers are never entered. Nothing survives a call: every
// search makes its own GridNodes.
//
// The open list is a heap of nodes ordered by Node::CompareTo, and every node carries its own open and
// closed marks, so a step costs O(log n) instead of a sort of the whole list plus linear searches. Nodes with
// equal FCost and hCost leave the heap in no particular order; every path found is a cheapest one all the
// same (the distance estimate never overrates a step).
//
// Kept on purpose, as enemies have always walked: neighbours are valid only for 0 ≤ x ≤ width − 2 and
// 0 ≤ y ≤ height − 2, so the room's last column and top row are never entered, and a target there is
// reached only when it is the start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stack>
#include <vector>

#include "enemies/GridNodes.h"
#include "enemies/Node.h"
#include "platform/runtime/Math.h"

namespace mh {

class Grid;
struct Room;

// What a search reads of a room. Both grids hold width × height values indexed by grid-local position
// [x, y], stored column by column: the value of (x, y) is at x * height + y, with width =
// templateUpperBounds.x − templateLowerBounds.x + 1 and height = templateUpperBounds.y −
// templateLowerBounds.y + 1. The search only reads them, and only during the call.
struct AStarRoomView {
    // Template cells, both corners included.
    Vector2Int templateLowerBounds;
    Vector2Int templateUpperBounds;
    // 0 unwalkable, 1 preferred path, 40 floor; the value is added to the cost of entering the cell.
    std::span<const int> aStarMovementPenalty;
    // 0 covered by a movable prop, anything else free; never part of a cost.
    std::span<const int> aStarItemObstacles;
    // The room's cell grid: turns template cells into world positions.
    const Grid* grid = nullptr;

    int width() const { return templateUpperBounds.x - templateLowerBounds.x + 1; }
    int height() const { return templateUpperBounds.y - templateLowerBounds.y + 1; }
    size_t Index(int x, int y) const { return size_t(x) * size_t(height()) + size_t(y); }
    // Both grids cover the bounds and there is a grid to place the path with.
    bool IsComplete() const;
};

// The open list of one search: a 4-ary min-heap in the order of Node::CompareTo. Each entry carries its
// node's FCost and hCost packed into one number that orders exactly as CompareTo does (both costs are never
// negative), so sifting compares integers in one array instead of following node pointers. A node knows its
// slot (Node::openListIndex), so "is it open?" is a field read and a cheaper path to an open node moves it up
// in place. Four children per slot make the heap half as deep as a binary one, and the four sit side by
// side in memory.
class OpenNodeList {
public:
    void Reserve(size_t count) { heap_.reserve(count); }
    bool IsEmpty() const { return heap_.empty(); }
    size_t Count() const { return heap_.size(); }
    bool Contains(const Node& node) const { return node.openListIndex >= 0; }
    void Add(Node* node);
    // Takes out the node that comes first by CompareTo.
    Node* RemoveFirst();
    // After the node's gCost went down (its hCost never changes: the target is fixed).
    void UpdateLowered(Node* node);

private:
    struct Entry {
        uint64_t key;
        Node* node;
    };
    static uint64_t KeyOf(const Node& node) {
        return (uint64_t(uint32_t(node.FCost())) << 32) | uint64_t(uint32_t(node.hCost));
    }
    void SiftUp(size_t index, Entry entry);
    void SiftDown(size_t index, Entry entry);
    void Place(size_t index, Entry entry) {
        heap_[index] = entry;
        entry.node->openListIndex = int(index);
    }

    std::vector<Entry> heap_;
};

// One search's cells as plain pointers and sizes, read once per search. The node grid and the room grids
// share their layout, so one index serves all three. Handed to the inner steps by value, so that they keep
// it in registers instead of reloading the view after every write to a node.
struct AStarSearchCells {
    Node* gridNode;
    const int* aStarMovementPenalty;
    const int* aStarItemObstacles;
    int width;
    int height;

    AStarSearchCells(GridNodes& gridNodes, const AStarRoomView& room);
    size_t Index(int x, int y) const { return size_t(x) * size_t(height) + size_t(y); }
};

class AStar {
public:
    AStar() = delete;

    // The path from startGridPosition to endGridPosition, both template cells (only x and y are read),
    // as world positions of cell centres; none when no path exists or a position lies outside the room.
    // start == end gives that one cell's centre. A view whose grids do not cover its bounds, or that
    // has no grid, gives none and an error line.
    static std::optional<std::stack<Vector3>> BuildPath(const AStarRoomView& room,
                                                        Vector3Int startGridPosition,
                                                        Vector3Int endGridPosition);

    // The same over a placed room: its template bounds and its InstantiatedRoom's grids. None for a room
    // that has no InstantiatedRoom.
    static std::optional<std::stack<Vector3>> BuildPath(const Room& room, Vector3Int startGridPosition,
                                                        Vector3Int endGridPosition);

    // A search to use in place of the one above for placed rooms (the enemies' searches); null in the
    // game. The fight benchmark plays the same fight with the literal sort-every-step search through it.
    using Search = std::optional<std::stack<Vector3>> (*)(const AStarRoomView& room,
                                                          Vector3Int startGridPosition,
                                                          Vector3Int endGridPosition);
    static inline Search placedRoomSearch = nullptr;

    // --- The steps of a search, public so that tests can look at the node grid afterwards -----------
    // Runs the search; returns targetNode once it is taken from the open list (its parentNode chain
    // leads back to startNode), or null when the open list runs empty.
    static Node* FindShortestPath(Node* startNode, Node* targetNode, GridNodes& gridNodes,
                                  OpenNodeList& openNodeList, const AStarRoomView& room);
    // Tries the eight neighbours of currentNode, in the order dx = −1, 0, +1 then dy = −1, 0, +1.
    static void EvaluateCurrentNodeNeighbours(Node* currentNode, Node* targetNode, AStarSearchCells cells,
                                              OpenNodeList& openNodeList);
    // The node at (x, y) when a search may enter it, else null.
    static Node* GetValidNodeNeighbour(int neighbourNodeXPosition, int neighbourNodeYPosition,
                                       AStarSearchCells cells);
    // 10 per straight and 14 per diagonal step, ignoring the grids.
    static int GetDistance(const Node& nodeA, const Node& nodeB);
    // World positions of the cell centres from targetNode back along parentNode: the start ends on top.
    static std::stack<Vector3> CreatePathStack(const Node* targetNode, const AStarRoomView& room);
};

}  // namespace mh
