/*
 * Turns a collider into world-space geometry and answers point tests on it. ShapeInWorld takes the
 * collider's outline through its transform, then ConvexPieces fixes the winding and cuts the
 * outline up where needed, so the result is either a circle or a list of pieces. InsideConvex
 * relies on that winding, because it reads the sign of Cross as the side of an edge.
 */
#include "platform/box2d/ColliderShapes.h"

#include <box2d/b2_settings.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/Transform.h"

namespace mh {

namespace {

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, zero when the three are in line.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

namespace {

bool IsConvex(const std::vector<Vector2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < -1e-7f) return false;
    return true;
}

bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Splits a simple polygon (counter-clockwise) into convex pieces: the polygon itself when it is convex and
// small enough, otherwise triangles by ear clipping.
std::vector<std::vector<Vector2>> ConvexPieces(std::vector<Vector2> p) {
    if (p.size() < 3) return {};
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    if (p.size() <= size_t(b2_maxPolygonVertices) && IsConvex(p)) return {p};
    std::vector<std::vector<Vector2>> out;
    std::vector<Vector2> rest = p;
    size_t guard = rest.size() * rest.size();
    while (rest.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            Vector2 a = rest[(i + rest.size() - 1) % rest.size()], b = rest[i],
                    c = rest[(i + 1) % rest.size()];
            // A reflex or flat corner cannot be an ear.
            if (Cross(a, b, c) <= 1e-7f) continue;
            bool empty = true;
            // A point on the triangle's edge blocks the ear too. In the L (0,0) (2,0) (2,1) (1,1)
            // (1,2) (0,2), the corner (0,0) is refused because (1,1) lies between (2,0) and (0,2),
            // so (2,0) is clipped first.
            for (const Vector2& q : rest)
                if (!(q == a || q == b || q == c) && PointInTriangle(q, a, b, c)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.push_back({a, b, c});
            rest.erase(rest.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not a simple polygon: keep what was found
    }
    if (rest.size() == 3 && Cross(rest[0], rest[1], rest[2]) > 1e-7f) out.push_back(rest);
    return out;
}

}  // namespace

WorldShape ShapeInWorld(const Collider2D& c) {
    WorldShape w;
    const Transform& t = c.transform();
    Vector3 scale = t.lossyScale();
    switch (c.shape()) {
        case Collider2D::Shape::Circle: {
            auto& circle = static_cast<const CircleCollider2D&>(c);
            w.circle = true;
            w.centre = t.TransformPoint(Vector3(c.offset)).xy();
            // Uneven scale keeps the circle round by taking the larger axis: radius 0.5 at scale
            // (2, -3) gives 1.5.
            w.radius = circle.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
            break;
        }
        case Collider2D::Shape::Box: {
            auto& box = static_cast<const BoxCollider2D&>(c);
            Vector2 h = box.size * 0.5f;
            std::vector<Vector2> p;
            for (Vector2 corner :
                 {Vector2{-h.x, -h.y}, Vector2{h.x, -h.y}, Vector2{h.x, h.y}, Vector2{-h.x, h.y}})
                p.push_back(t.TransformPoint(Vector3(c.offset + corner)).xy());
            // A mirroring scale reverses the order of the corners; ConvexPieces turns it back.
            w.pieces = ConvexPieces(std::move(p));
            break;
        }
        case Collider2D::Shape::Polygon: {
            auto& poly = static_cast<const PolygonCollider2D&>(c);
            std::vector<Vector2> p;
            for (Vector2 q : poly.points)
                p.push_back(t.TransformPoint(Vector3(c.offset + q)).xy());
            w.pieces = ConvexPieces(std::move(p));
            break;
        }
    }
    return w;
}

Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = ab.SqrMagnitude();
    // Clamping keeps the result on the segment: for p (5,3) and the segment (0,0) to (4,0), t is
    // 1.25 and becomes 1, which gives (4,0). A segment of no length yields a.
    float t = len2 > 0 ? std::clamp(Vector2::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return a + ab * t;
}

bool InsideConvex(const std::vector<Vector2>& piece, Vector2 p) {
    for (size_t i = 0; i < piece.size(); ++i)
        if (Cross(piece[i], piece[(i + 1) % piece.size()], p) < 0) return false;
    return true;
}

}  // namespace mh
