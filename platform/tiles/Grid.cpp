/*
 * Visits the cell size and reports zero or negative sides, since WorldToCell divides by them.
 */
#include "platform/tiles/Grid.h"

#include "platform/runtime/FieldVisitor.h"

namespace mh {

void Grid::Fields(FieldVisitor& v) {
    v("cellSize", cellSize);
    if (cellSize.x <= 0 || cellSize.y <= 0)
        v.ReportError("cellSize", "cells must be wider and taller than 0");
}

}  // namespace mh
