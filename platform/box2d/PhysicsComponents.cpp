/*
 * Connects the physics components to the Box2D world and holds the layer rules that world asks
 * for. Bodies and colliders register with the Box2DPhysics of their own world when enabled and
 * leave it when disabled, while the static queries go to the current world. Bounds, OverlapPoint
 * and ClosestPoint of a collider work the shape out anew from its transform on each call and do
 * not ask the simulation. The layer matrix and its version are static, so one matrix serves all
 * worlds, and a change to it must also raise the version.
 */
#include "platform/box2d/PhysicsComponents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/box2d/Box2DPhysics.h"
#include "platform/box2d/ColliderShapes.h"
#include "platform/physics/Layers.h"
#include "platform/render/Sprite.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"

namespace mh {

namespace {

// Bit b of row a set: layers a and b do not meet.
std::array<uint32_t, 32>& IgnoreMatrix() {
    // Zero-filled at first use, so every pair of layers collides until told otherwise. The matrix
    // is kept symmetric, which lets LayersCollide read a single row.
    static std::array<uint32_t, 32> m{};
    return m;
}

uint32_t& MatrixVersion() {
    static uint32_t version = 0;
    return version;
}

}  // namespace

// --- The rules the Box2D world asks -----------------------------------------------------------------------

Rigidbody2D* PhysicsRules::FindAttachedRigidbody(const Collider2D& collider) {
    // A disabled body does not end the search: a collider whose own entity has a disabled
    // Rigidbody2D can still attach to an enabled one further up.
    for (const Entity* e = &collider.entity(); e; e = e->parent())
        for (auto& c : e->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

bool PhysicsRules::LayersCollide(int a, int b) {
    // This test also guards the shift below, which is undefined for a count of 32 or more.
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !((IgnoreMatrix()[size_t(a)] >> b) & 1u);
}

void PhysicsRules::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& m = IgnoreMatrix();
    // The version rises even when the pair already had this setting; a call with a layer out of
    // range returns before this and changes nothing.
    ++MatrixVersion();
    if (collide) {
        // Both rows change together: for layers 3 and 8 that is bit 8 of row 3 and bit 3 of row 8.
        // A layer paired with itself touches the same bit twice, which does no harm.
        m[size_t(a)] &= ~(1u << b);
        m[size_t(b)] &= ~(1u << a);
    } else {
        m[size_t(a)] |= 1u << b;
        m[size_t(b)] |= 1u << a;
    }
}

void PhysicsRules::ClearLayerMatrix() {
    IgnoreMatrix().fill(0);
    // The version is raised, not reset, so a reader that compares it with the one it last saw
    // notices the clearing.
    ++MatrixVersion();
}

uint32_t PhysicsRules::LayerMatrixVersion() {
    return MatrixVersion();
}

// --- LayerMask --------------------------------------------------------------------------------------------

LayerMask LayerMask::Of(std::initializer_list<int> layers) {
    // Layers outside 0 to 31 are skipped, so {0, 3, 40} gives the bits 1 and 8, together 9.
    LayerMask m{0};
    for (int l : layers)
        if (l >= 0 && l < 32) m.bits |= 1u << l;
    return m;
}

// An unknown name adds no bit and raises no error here; if no name is known the mask is empty.
LayerMask LayerMask::Named(std::initializer_list<const char*> names) {
    LayerMask m{0};
    for (const char* n : names)
        if (int l = Layers::NameToLayer(n); l >= 0) m.bits |= 1u << l;
    return m;
}

// --- Components -------------------------------------------------------------------------------------------

void Rigidbody2D::Fields(FieldVisitor& v) {
    v("bodyType", bodyType);
    v("gravityScale", gravityScale);
    v("linearDrag", linearDrag);
    v("freezeRotation", freezeRotation);
    v("mass", mass);
}

void Rigidbody2D::OnEnable() {
    Box2DPhysics::For(world()).AddBody(*this);
}
void Rigidbody2D::OnDisable() {
    Box2DPhysics::For(world()).RemoveBody(*this);
}
Vector2 Rigidbody2D::velocity() const {
    return Box2DPhysics::For(world()).Velocity(*this);
}
void Rigidbody2D::SetVelocity(Vector2 v) {
    Box2DPhysics::For(world()).SetVelocity(*this, v);
}
void Rigidbody2D::MovePosition(Vector2 p) {
    Box2DPhysics::For(world()).MovePosition(*this, p);
}
Vector2 Rigidbody2D::position() const {
    // Read from the transform, unlike velocity() and GetMass(), which ask the simulation.
    return transform().position().xy();
}
float Rigidbody2D::GetMass() const {
    return Box2DPhysics::For(world()).Mass(*this);
}

void Collider2D::Fields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("offset", offset);
    v("density", density);
    v("friction", friction);
    v("bounciness", bounciness);
}

void Collider2D::OnEnable() {
    Box2DPhysics::For(world()).AddCollider(*this);
}
void Collider2D::OnDisable() {
    Box2DPhysics::For(world()).RemoveCollider(*this);
}

void Collider2D::ShapeChanged() {
    // A disabled collider has been taken out of the simulation and has nothing to mark; OnEnable
    // adds it again later.
    if (isActiveAndEnabled()) Box2DPhysics::For(world()).MarkDirty(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return Box2DPhysics::AttachedRigidbody(*this);
}

Rect Collider2D::bounds() const {
    WorldShape w = ShapeInWorld(*this);
    if (w.circle) return {w.centre.x - w.radius, w.centre.y - w.radius, 2 * w.radius, 2 * w.radius};
    // The limits start inside out so that the first point replaces all four.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto& piece : w.pieces)
        for (Vector2 p : piece) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    // Still inside out means there were no pieces, as for a polygon with fewer than three points.
    // The answer is then an empty rectangle at the entity's position.
    if (minX > maxX) {
        Vector2 c = transform().position().xy();
        return {c.x, c.y, 0, 0};
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    WorldShape w = ShapeInWorld(*this);
    // Comparing squares saves a root, and a point exactly on the rim counts as inside.
    if (w.circle) return (p - w.centre).SqrMagnitude() <= w.radius * w.radius;
    return std::any_of(w.pieces.begin(), w.pieces.end(), [&](auto& piece) { return InsideConvex(piece, p); });
}

Vector2 Collider2D::ClosestPoint(Vector2 p) const {
    WorldShape w = ShapeInWorld(*this);
    if (w.circle) {
        Vector2 d = p - w.centre;
        float m = d.Magnitude();
        // The division is reached only when p is outside the circle: with centre (0,0) and radius
        // 2, the point (6,0) gives (2,0).
        return m <= w.radius ? p : w.centre + d / m * w.radius;
    }
    // With no pieces the loop finds nothing and p itself is returned.
    Vector2 best = p;
    float bestDist = 1e30f;
    for (auto& piece : w.pieces) {
        // This is tested for every piece reached, so a point inside a later piece still returns
        // itself although earlier edges have set best.
        if (InsideConvex(piece, p)) return p;
        for (size_t i = 0; i < piece.size(); ++i) {
            // The cuts between pieces are tried as edges as well. That does not spoil the result,
            // since the nearest point of the whole shape is the nearest among its pieces.
            Vector2 q = ClosestOnSegment(p, piece[i], piece[(i + 1) % piece.size()]);
            float d = (q - p).SqrMagnitude();
            if (d < bestDist) {
                bestDist = d;
                best = q;
            }
        }
    }
    return best;
}

void BoxCollider2D::Fields(FieldVisitor& v) {
    // The base call presents the fields shared by all colliders; without it the visitor would see
    // only size.
    Collider2D::Fields(v);
    v("size", size);
}

void CircleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v("radius", radius);
}

void PolygonCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v("points", points);
}

void PolygonCollider2D::SetFromSprite(const Sprite& sprite) {
    points.clear();
    // Divides pixels into world units: a coordinate of 32 at 16 pixels per unit becomes 2.
    for (Vector2 p : sprite.physicsShape)
        points.push_back(p / sprite.pixelsPerUnit);
    ShapeChanged();
}

// --- Queries ----------------------------------------------------------------------------------------------

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                                bool hitTriggers) {
    return Box2DPhysics::For(World::Current()).Raycast(origin, direction, distance, mask, hitTriggers);
}

Collider2D* Physics2D::OverlapCircle(Vector2 centre, float radius, LayerMask mask, bool hitTriggers) {
    auto all = Box2DPhysics::For(World::Current()).OverlapCircle(centre, radius, mask, hitTriggers, true);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 centre, float radius, LayerMask mask,
                                                     bool hitTriggers) {
    return Box2DPhysics::For(World::Current()).OverlapCircle(centre, radius, mask, hitTriggers, false);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask, bool hitTriggers) {
    auto all = Box2DPhysics::For(World::Current()).OverlapPoint(point, mask, hitTriggers, true);
    return all.empty() ? nullptr : all.front();
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The matrix function takes the opposite sense, hence the negation here and in
    // GetIgnoreLayerCollision, which therefore reports false for layers out of range.
    PhysicsRules::SetLayersCollide(a, b, !ignore);
}
bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    return !PhysicsRules::LayersCollide(a, b);
}

bool Physics2D::LoadLayerMatrix(std::string_view assetPath) {
    std::string text, error;
    if (!Assets::ReadText(assetPath, text, error)) {
        Log::Error(std::string(assetPath) + ": " + error);
        return false;
    }
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_array() ||
        j["layers"].size() > 32) {
        Log::Error(std::string(assetPath) +
                   ": expected { \"layers\": [up to 32 names], \"ignore\": [[a, b], ...] }");
        return false;
    }
    // The position in the list is the layer number. Names must be set before the ignore pairs are
    // read, because those pairs are looked up by name.
    for (size_t i = 0; i < j["layers"].size(); ++i) {
        if (!j["layers"][i].is_string()) {
            Log::Error(std::string(assetPath) + ": layers[" + std::to_string(i) + "]: expected a name");
            return false;
        }
        Layers::SetName(int(i), j["layers"][i].get<std::string>());
    }
    // Clearing first makes the asset's pairs replace earlier ones rather than add to them. It
    // comes after the names are checked, so a bad name leaves the matrix as it was.
    PhysicsRules::ClearLayerMatrix();
    if (j.contains("ignore")) {
        const auto& ignore = j["ignore"];
        for (size_t i = 0; ignore.is_array() && i < ignore.size(); ++i) {
            const auto& pair = ignore[i];
            // A malformed pair becomes -1 and so shares the error path of an unknown name.
            int a = pair.is_array() && pair.size() == 2 && pair[0].is_string()
                        ? Layers::NameToLayer(pair[0].get<std::string>())
                        : -1;
            int b = pair.is_array() && pair.size() == 2 && pair[1].is_string()
                        ? Layers::NameToLayer(pair[1].get<std::string>())
                        : -1;
            if (a < 0 || b < 0) {
                Log::Error(std::string(assetPath) + ": ignore[" + std::to_string(i) +
                           "]: expected two layer names");
                return false;
            }
            PhysicsRules::SetLayersCollide(a, b, false);
        }
    }
    return true;
}

}  // namespace mh
