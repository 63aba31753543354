#pragma once
// Makes the tiles of the Tilemap on the same entity solid: every cell holding a tile is covered by box
// colliders, merged into as few rectangles as a row-then-column sweep finds, and rebuilt when the layer
// changes. The boxes are BoxCollider2D components on this entity, so contacts name the layer's entity.

#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class BoxCollider2D;
class Tilemap;

class TilemapCollider2D : public Component {
public:
    bool isTrigger = false;
    // Only tiles of these kinds are solid; empty makes every tile solid. A room's collision layer also
    // marks cells for the enemies' path costs, which the player walks over.
    std::vector<std::string> solidKinds;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    // Rebuilds now (the physics step does it on its own when the layer changed).
    void Rebuild();
    size_t colliderCount() const { return boxes_.size(); }

    // The merged rectangles of a set of cells, in cells: x, y, width, height.
    static std::vector<Rect> MergeCells(const std::vector<Vector2Int>& cells);

private:
    void RemoveBoxes();
    std::vector<BoxCollider2D*> boxes_;
    uint64_t builtVersion_ = ~uint64_t(0);
};

}  // namespace mh
