#pragma once
// The node grid of one A* search: one Node per grid-local cell of a room, made fresh for every search.
// The nodes are stored flat, column by column (index x * height + y), the same layout as the room grids
// the search reads (AStarRoomView), so one index serves both.

#include <cstddef>
#include <vector>

#include "enemies/Node.h"

namespace mh {

class GridNodes {
public:
    int width = 0;
    int height = 0;
    // width × height nodes, [x, y] at x * height + y.
    std::vector<Node> gridNode;

    // Every node starts with its own gridPosition and no costs. A negative size makes an empty grid.
    GridNodes(int width, int height);

    // The node at a grid-local position, or null. Coordinates at or beyond width or height are an
    // authoring fault of the caller and are logged; negative ones give null too (silently: they would
    // otherwise index outside the grid).
    Node* GetGridNode(int xPosition, int yPosition) {
        if (xPosition >= width || yPosition >= height) {
            LogOutOfRange();
            return nullptr;
        }
        if (xPosition < 0 || yPosition < 0) return nullptr;
        return &gridNode[Index(xPosition, yPosition)];
    }

    size_t Index(int x, int y) const { return size_t(x) * size_t(height) + size_t(y); }

private:
    static void LogOutOfRange();
};

}  // namespace mh
