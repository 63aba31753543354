/*
 * Lays the nodes out in the order Index expects, x outside and y inside: in a 3 × 4 grid, [1, 0]
 * lands at 4.
 */
#include "enemies/GridNodes.h"

#include <algorithm>

#include "platform/runtime/Log.h"

namespace mh {

GridNodes::GridNodes(int width_, int height_) : width(std::max(width_, 0)), height(std::max(height_, 0)) {
    gridNode.reserve(size_t(width) * size_t(height));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            gridNode.emplace_back(Vector2Int{x, y});
    }
}

void GridNodes::LogOutOfRange() {
    Log::Info("Requested grid node is out of range");
}

}  // namespace mh
