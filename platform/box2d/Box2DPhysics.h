#pragma once
// The physics world of one World, on Box2D 2.4: bodies, fixtures, stepping, contacts and the queries' walk
// over the fixtures. Only this folder includes Box2D. The components' side (Rigidbody2D, Collider2D, the
// layer matrix, what a query lets through) is PhysicsComponents.h/.cpp; shapes in world space are
// ColliderShapes.h.
//
// Solid contacts come from Box2D (they need a dynamic body on one side, as in Box2D). Triggers are found by
// the backend itself after each step, by overlap tests: a trigger pair needs a Rigidbody2D of any type on
// at least one side, so a kinematic bullet meets a static wall and a static room trigger meets the player,
// while two static colliders never do.

#include <box2d/box2d.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/physics/Physics2D.h"
#include "platform/runtime/World.h"

namespace mh {

class Box2DPhysics final : public PhysicsStepper, private b2ContactListener, private b2ContactFilter {
public:
    // The physics of world, created and handed to the world on first use.
    static Box2DPhysics& For(World& world);
    explicit Box2DPhysics(World& world);
    ~Box2DPhysics() override;

    void AddBody(Rigidbody2D& body);
    void RemoveBody(Rigidbody2D& body);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    void MarkDirty(Collider2D& collider);

    Vector2 Velocity(const Rigidbody2D& body) const;
    void SetVelocity(Rigidbody2D& body, Vector2 v);
    void MovePosition(Rigidbody2D& body, Vector2 target);
    float Mass(const Rigidbody2D& body) const;

    void Step(float dt) override;
    size_t bodyCount() const override { return size_t(b2world_.GetBodyCount()); }
    // Brings fixtures and body positions up to date with components and transforms (queries call it).
    void Sync();

    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask, bool hitTriggers);
    std::vector<Collider2D*> OverlapCircle(Vector2 centre, float radius, LayerMask mask, bool hitTriggers,
                                           bool firstOnly);
    std::vector<Collider2D*> OverlapPoint(Vector2 point, LayerMask mask, bool hitTriggers, bool firstOnly);

    // The body a collider moves with. For a collider in the simulation the answer is kept until a body
    // below or above it comes or goes, or its entity or an ancestor moves to another parent: a physics
    // step asks it for every collider.
    static Rigidbody2D* AttachedRigidbody(const Collider2D& collider);
    void OnReparent(Entity& entity) override;

private:
    struct BodyRecord {
        b2Body* body = nullptr;
        Vector2 lastSynced{};
        float lastRotation = 0;
        bool hasMove = false;
        Vector2 moveTarget{};
    };
    struct ColliderRecord {
        std::vector<b2Fixture*> fixtures;
        b2Body* body = nullptr;            // the body the fixtures are on
        b2Body* ownStatic = nullptr;       // the static body made for a collider without a Rigidbody2D
        Rigidbody2D* rigidbody = nullptr;  // the body the fixtures were built for
        Rigidbody2D* attached = nullptr;   // the body it moves with now, while attachedKnown
        bool attachedKnown = false;
        Vector2 lastSynced{};
        float lastRotation = 0;
        Vector3 lastScale{1, 1, 1};
        Vector2 relativePosition{};  // on its body, for colliders on a child of the body's entity
        float relativeRotation = 0;
        bool dirty = true;
        bool built = false;
        uint64_t order = 0;  // registration number: pairs and calls follow it, never addresses
    };
    struct ContactInfo {
        Vector2 point{}, normal{};
    };
    // A pair of colliders, ordered by registration so that a run dispatches in the same order every time.
    struct Pair {
        uint64_t first = 0, second = 0;
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        bool operator<(const Pair& o) const { return first != o.first ? first < o.first : second < o.second; }
    };
    Pair MakePair(Collider2D* a, Collider2D* b) const;

    void EnsureBody(Rigidbody2D& rb, BodyRecord& rec);
    Rigidbody2D* AttachedBody(Collider2D& c, ColliderRecord& rec);
    // The colliders at or below root look for their body again.
    void ForgetAttachedBodies(const Entity& root);
    void BuildFixtures(Collider2D& c, ColliderRecord& rec);
    void DestroyFixtures(ColliderRecord& rec);
    void FindTriggers(std::set<Pair>& out);
    // The live colliders in box that pass the layer and trigger filters and touches().
    std::vector<Collider2D*> Overlap(b2AABB box, LayerMask mask, bool hitTriggers, bool firstOnly,
                                     const std::function<bool(b2Fixture*)>& touches);
    void Dispatch(const std::set<Pair>& triggersBefore);
    static void SendTrigger(Collider2D& self, Collider2D& other, bool enter);
    static void SendCollision(Collider2D& self, Collider2D& other, const ContactInfo& info, bool enter);
    bool IsLive(Collider2D* c) const { return colliders_.count(c) != 0; }

    // b2ContactListener / b2ContactFilter
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    World& world_;
    b2World b2world_;
    std::unordered_map<Rigidbody2D*, BodyRecord> bodies_;
    std::unordered_map<Collider2D*, ColliderRecord> colliders_;
    std::map<uint64_t, Collider2D*> byOrder_;
    std::map<Pair, ContactInfo> touching_;  // solid contacts
    std::vector<Pair> begun_;               // solid contacts begun during the current step
    std::set<Pair> triggers_;               // trigger overlaps after the last step
    std::vector<b2Fixture*> candidates_;    // FindTriggers' fixtures near one trigger fixture
    uint64_t nextOrder_ = 1;
};

}  // namespace mh
