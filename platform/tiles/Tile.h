#pragma once
// One tile of a tile sheet. Tiles are shared and compared by identity: a tileset owns its tiles and every
// layer cell showing one points to it.

#include <string>

#include "platform/runtime/Math.h"

namespace mh {

struct Tile {
    std::string name;
    // What game code recognises the tile as ("collision", "preferredPath", ...); "" for plain art.
    std::string kind;
    // The sheet it is drawn from (an asset path) and where: pixels from the sheet's lower-left corner.
    std::string texture;
    Rect rect{0, 0, 16, 16};
    int localId = 0;
};

// A 4×4 transform of a tile inside its cell (flips and quarter turns, as the map editor writes them),
// column-major like the renderer's matrices.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    // The editor's three flip flags: horizontal, vertical, and the diagonal (swap x and y) applied first.
    static Matrix4x4 FromFlips(bool horizontal, bool vertical, bool diagonal);
    bool operator==(const Matrix4x4&) const = default;
    // Applies the matrix to a point relative to the cell centre.
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
};

}  // namespace mh
