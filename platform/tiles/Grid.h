#pragma once
// A cell grid on its entity: converts world positions to integer cells and back. Cells are cellSize
// world units; cell (0, 0) has its origin corner at the entity's position (rooms are placed by moving
// their entity, so a room's cells are its template's cells wherever it stands). Grids do not rotate.

#include <cmath>

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Math.h"

namespace mh {

class Grid : public Component {
public:
    Vector3 cellSize{1, 1, 0};

    void Fields(FieldVisitor& v) override;

    // The cell that holds a world position.
    Vector3Int WorldToCell(Vector3 world) const {
        Vector3 local = world - transform().position();
        return {int(std::floor(local.x / cellSize.x)), int(std::floor(local.y / cellSize.y)), 0};
    }
    // The world position of a cell's origin (lower-left) corner.
    Vector3 CellToWorld(Vector3Int cell) const {
        Vector3 o = transform().position();
        return {o.x + float(cell.x) * cellSize.x, o.y + float(cell.y) * cellSize.y, o.z};
    }
    Vector3 GetCellCenterWorld(Vector3Int cell) const {
        return CellToWorld(cell) + Vector3{cellSize.x * 0.5f, cellSize.y * 0.5f, 0};
    }
};

}  // namespace mh
