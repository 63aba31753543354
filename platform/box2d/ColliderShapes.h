#pragma once
// A collider's shape in world space: what its Box2D fixtures are built from, and what the components' own
// measures (bounds, ClosestPoint, OverlapPoint) use without the simulation.

#include <vector>

#include "platform/physics/Physics2D.h"

namespace mh {

struct WorldShape {
    bool circle = false;
    Vector2 centre{};
    float radius = 0;
    std::vector<std::vector<Vector2>> pieces;  // convex, counter-clockwise, at most 8 points each
};

WorldShape ShapeInWorld(const Collider2D& c);

float SignedArea(const std::vector<Vector2>& polygon);
bool InsideConvex(const std::vector<Vector2>& piece, Vector2 p);
Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b);

}  // namespace mh
