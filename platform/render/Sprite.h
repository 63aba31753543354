#pragma once
// A rectangle of a texture sheet drawn as one sprite. Data asset:
//   { "texture": "baked/sprites/player.png", "rect": [0, 0, 16, 16], "pivot": [0.5, 0.5], "pixelsPerUnit": 16
//   }
// rect is in pixels from the sheet's lower-left corner.

#include <string>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

struct Sprite : DataAsset {
    std::string texture;
    Rect rect{0, 0, 16, 16};
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 16;
    // The outline colliders take from the sprite, in pixels from the pivot; empty when it has none.
    std::vector<Vector2> physicsShape;

    // Size in world units.
    Vector2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

    void Fields(FieldVisitor& v) {
        v("texture", texture);
        v("rect", rect);
        v("pivot", pivot);
        v("pixelsPerUnit", pixelsPerUnit);
        v("physicsShape", physicsShape);
        if (pixelsPerUnit <= 0) v.ReportError("pixelsPerUnit", "must be greater than 0");
    }
};

}  // namespace mh
