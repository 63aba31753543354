#pragma once
// 2D physics as game code sees it: bodies, colliders, triggers, layer filtering and queries. The
// simulation itself runs in platform/box2d/ (Box2D 2.4), one physics world per World, created on first use.
//
// Bodies and colliders follow their components: a collider becomes part of the simulation while it is
// enabled in an active entity, on the Rigidbody2D of its entity or nearest ancestor, or, without one, as a
// static collider. Contacts found in a step are buffered and the calls (OnTriggerEnter/Stay,
// OnCollisionEnter/Stay) are made after the step, to the components of both entities, so handlers may
// create, move and destroy freely. Units are world units (cells) and seconds.
//
// A trigger meets what it overlaps after a step; a trigger on a body also meets a solid collider it passed
// on its way since the last step (in a straight line, up to 2 units, however it was moved), so a fast
// piece of ammunition cannot slip through a thin wall. A trigger pair needs a Rigidbody2D on one side and
// layers that the matrix lets meet. Pairs and calls follow the order colliders entered the simulation,
// never addresses; a collider switched off and on again enters anew. An entity's layer counts as it is
// when its colliders are built; changing it rebuilds them at the next step.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

class Collider2D;
class Rigidbody2D;
class World;
struct Sprite;

// A set of layers, one bit per layer (bit n = layer n).
struct LayerMask {
    uint32_t bits = 0xFFFFFFFFu;
    static LayerMask Everything() { return {}; }
    static LayerMask Of(std::initializer_list<int> layers);
    // From layer names; unknown names are ignored.
    static LayerMask Named(std::initializer_list<const char*> names);
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // this side's collider
    Vector2 point{};                      // a contact point, world units
    Vector2 normal{};                     // from the other collider towards this one
    Vector2 relativeVelocity{};
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point{};
    Vector2 normal{};
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
inline std::span<const EnumName<RigidbodyType2D>> EnumNames(RigidbodyType2D*) {
    static const EnumName<RigidbodyType2D> names[] = {{RigidbodyType2D::Dynamic, "Dynamic"},
                                                      {RigidbodyType2D::Kinematic, "Kinematic"},
                                                      {RigidbodyType2D::Static, "Static"}};
    return names;
}

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    // Top-down game: no gravity unless asked for.
    float gravityScale = 0;
    float linearDrag = 0;
    bool freezeRotation = true;
    // Used when no collider gives the body a mass of its own.
    float mass = 1;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    // Moves the body to a world position over the next physics step, colliding on the way; the last call
    // before the step wins.
    void MovePosition(Vector2 position);
    Vector2 position() const;
    float GetMass() const;

private:
    friend class Box2DPhysics;
    Vector2 velocity_{};  // kept while the body is not in the simulation
};

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset{};
    float density = 1;
    float friction = 0;
    float bounciness = 0;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The body it moves with (its own entity's or the nearest ancestor's), or null for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // World-space bounds (centre and size).
    Rect bounds() const;
    // The point of the collider nearest to p (p itself when inside).
    Vector2 ClosestPoint(Vector2 p) const;
    bool OverlapPoint(Vector2 p) const;

    // Shape in the entity's local space, before the entity's scale is applied.
    enum class Shape { Box, Circle, Polygon };
    virtual Shape shape() const = 0;
    // Call after changing the shape's values at run time, so the simulation rebuilds it.
    void ShapeChanged();
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    void Fields(FieldVisitor& v) override;
    Shape shape() const override { return Shape::Box; }
    void SetSize(Vector2 s) {
        size = s;
        ShapeChanged();
    }
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    void Fields(FieldVisitor& v) override;
    Shape shape() const override { return Shape::Circle; }
};

class PolygonCollider2D : public Collider2D {
public:
    // One convex outline or several (each is split into convex pieces of at most 8 points).
    std::vector<Vector2> points;
    void Fields(FieldVisitor& v) override;
    Shape shape() const override { return Shape::Polygon; }
    // Takes the outline from the sprite's physics shape (pixels from the sprite's pivot), in world units.
    void SetFromSprite(const Sprite& sprite);
};

// Queries and settings of the current world's physics.
class Physics2D {
public:
    // The first collider along the ray, or a hit with no collider. Triggers are hit too unless told not to;
    // a collider the ray starts inside is not hit (a shooter standing in a room's trigger sees out of it).
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask = {},
                                bool hitTriggers = true);
    static Collider2D* OverlapCircle(Vector2 centre, float radius, LayerMask mask = {},
                                     bool hitTriggers = true);
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 centre, float radius, LayerMask mask = {},
                                                     bool hitTriggers = true);
    static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = {}, bool hitTriggers = true);

    // Whether two layers collide (and trigger). All pairs do until the layer matrix says otherwise.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // Loads layer names and the collision matrix from a data asset:
    //   { "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Player", ...],
    //     "ignore": [["Player", "PlayerAmmo"], ...] }
    static bool LoadLayerMatrix(std::string_view assetPath);
};

}  // namespace mh
