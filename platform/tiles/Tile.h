#pragma once
// One tile of a tile sheet. Tiles are shared and compared by identity: a tileset owns its tiles and every
// layer cell showing one points to it.

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh {

// One picture of an animated tile (a tile animation as the map editor writes it): where the same sheet
// holds it and how long it shows.
struct TileFrame {
    Rect rect;
    float duration = 0;  // seconds, more than 0
};

struct Tile {
    std::string name;
    // What game code recognises the tile as ("collision", "preferredPath", ...); "" for plain art.
    std::string kind;
    // The sheet it is drawn from (an asset path) and where: pixels from the sheet's lower-left corner.
    std::string texture;
    Rect rect{0, 0, 16, 16};
    int localId = 0;
    // The pictures an animated tile plays in a loop, in order; empty for a still tile. Only drawing reads
    // them: the tile is the same tile (kind, identity) whichever picture shows.
    std::vector<TileFrame> animation{};

    // How long one loop of the animation lasts; 0 for a still tile.
    float AnimationLength() const {
        float length = 0;
        for (const TileFrame& f : animation)
            length += f.duration;
        return length;
    }
    // The picture shown at time t (seconds; any value, the loop repeats both ways).
    const Rect& RectAt(double t) const {
        float length = AnimationLength();
        if (!(length > 0)) return rect;
        double at = std::fmod(t, double(length));
        if (at < 0) at += length;
        for (const TileFrame& f : animation) {
            if (at < f.duration) return f.rect;
            at -= f.duration;
        }
        return animation.back().rect;
    }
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
