#pragma once
// The physics world of one World, on Box2D 2.4: bodies, fixtures, stepping, contacts and queries. Only this
// folder includes Box2D. The components' side (Rigidbody2D, Collider2D, the layer matrix, what a query lets
// through) is PhysicsComponents.h/.cpp; shapes in world space are ColliderShapes.h.
//
// Solid contacts come from Box2D (they need a dynamic body on one side, as in Box2D). Triggers are the
// backend's own: a trigger pair needs a Rigidbody2D of any type on at least one side, so a kinematic bullet
// meets a static wall and a static room trigger meets the player, while two static colliders never do;
// Box2D pairs only bodies of which one is dynamic. So a trigger collider is no Box2D fixture. Its convex
// pieces live in this class's broad phase beside a piece for every solid fixture: one b2DynamicTree per
// layer, so a piece looks only among the layers it may meet (pieces of ammunition never among each other).
// After each step:
//   - the pieces that moved since the last step move in their trees, their boxes stretched over the way
//     they went and ahead of it, and are reinserted only when they leave their boxes;
//   - each reinserted piece looks for the pieces whose boxes overlap its own, in the trees of the layers
//     its layer meets; a pair becomes a candidate only when one side is a trigger, one side has a body and
//     the bodies differ. Candidates stay until their boxes part;
//   - only candidates with a side that moved (or new ones) are tested again: overlap of the shapes where
//     they stand and, for a trigger on a body against a solid collider, the way the trigger went since the
//     last step (a swept test, so a fast bullet moved by code or by MovePosition cannot pass through a thin
//     wall between two steps);
//   - a piece pair that starts or stops touching counts its colliders' pair up or down: the set of touching
//     collider pairs is kept from step to step in registration order, and a pair that is new in it after
//     a step gets OnTriggerEnter, one that was there OnTriggerStay.
// Queries walk the same trees, which hold every collider. An entity's layer counts as it is when its
// colliders are built; a collider whose entity changed layers is built again at the next sync.

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/box2d/FlatMap.h"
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
    size_t bodyCount() const override { return size_t(b2world_.GetBodyCount()) + lightBodies_; }
    // Brings fixtures, pieces and body positions up to date with components and transforms (queries call
    // it).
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

    // Trigger pairs touching after the last step, and the trigger pairs called since the physics began (a
    // pair counts once per step it is called in): for the stats and the benchmarks.
    size_t triggerPairCount() const { return triggerPairs_.size(); }
    uint64_t triggerPairCalls() const { return triggerPairCalls_; }

private:
    static constexpr uint32_t kNone = ~uint32_t(0);
    // A tree per layer, and one for layers outside 0 … 31 (which meet every layer).
    static constexpr int kTrees = 33;
    static int TreeOf(int layer) { return layer >= 0 && layer < 32 ? layer : 32; }

    // A body in the simulation: a Box2D body, or (a kinematic body carrying only triggers, such as a
    // piece of ammunition) one this class moves itself, since nothing in Box2D could meet it. A solid
    // collider put on such a body makes it a Box2D body.
    struct BodyRecord {
        Rigidbody2D* rb = nullptr;  // null: a free slot
        b2Body* body = nullptr;
        bool light = false;   // in the simulation without a Box2D body
        b2Transform lightAt;  // where a light body is
        b2Vec2 lightVelocity{};
        Vector2 lastSynced{};
        float lastRotation = 0;
        bool hasMove = false;
        Vector2 moveTarget{};
        bool restoreVelocity = false;     // after the step that carries out a MovePosition:
        b2Vec2 keptVelocity{};            // the velocity it had before
        b2Transform piecesAt;             // where its pieces in the trigger broad phase were last put
        std::vector<uint32_t> colliders;  // collider slots whose fixtures or pieces are on it
    };
    struct ColliderRecord {
        Collider2D* collider = nullptr;    // null: a free slot
        std::vector<b2Fixture*> fixtures;  // a solid collider's, on body
        std::vector<uint32_t> pieces;      // in the trigger broad phase: one per fixture, or the trigger's
        b2Body* body = nullptr;            // the Box2D body its fixtures are on
        uint32_t bodySlot = kNone;         // the body record it moves with; kNone: static
        b2Body* ownStatic = nullptr;       // the static body made for a solid collider without a Rigidbody2D
        b2Transform staticFrame;           // without a Rigidbody2D: the frame its shapes are in
        Rigidbody2D* rigidbody = nullptr;  // the body the fixtures and pieces were built for
        Rigidbody2D* attached = nullptr;   // the body it moves with now, while attachedKnown
        bool attachedKnown = false;
        Vector2 lastSynced{};
        float lastRotation = 0;
        Vector3 lastScale{1, 1, 1};
        Vector2 relativePosition{};  // on its body, for colliders on a child of the body's entity
        float relativeRotation = 0;
        int layer = 0;  // its entity's, when it was built
        bool dirty = true;
        bool built = false;
        uint64_t order = 0;  // registration number: pairs and calls follow it, never addresses
    };
    // One convex piece in the trigger broad phase: a solid fixture, or a piece of a trigger collider with
    // its own shape (in the frame of its body, or of its collider without one).
    struct Piece {
        bool alive = false;
        bool trigger = false;
        bool onBody = false;
        bool moved = false;       // since the last trigger pass; listed in movedPieces_
        bool reinserted = false;  // in its tree since the last pass; listed in reinserted_
        bool circle = false;
        uint8_t tree = 0;
        int32_t proxy = -1;
        uint32_t colliderSlot = kNone;
        Collider2D* collider = nullptr;  // kept after the piece goes, until the trigger pass forgets it
        uint64_t order = 0;
        b2Fixture* fixture = nullptr;
        b2CircleShape circleShape;
        b2PolygonShape polygonShape;
        b2Transform at;      // where it is
        b2AABB box;          // its tight box there
        b2Transform passAt;  // where the last trigger pass saw it
        b2AABB passBox;
        const b2Shape& shape() const {
            if (fixture) return *fixture->GetShape();
            if (circle) return circleShape;
            return polygonShape;
        }
    };
    struct Candidate {
        uint32_t a = 0, b = 0;  // piece slots, a < b
        bool touching = false;
        bool fresh = true;   // not tested yet
        bool swept = false;  // touching only by the way it went: tested again at the next pass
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
    // Two colliders touching as triggers, through `pieces` piece pairs.
    struct TriggerPair {
        Pair pair;
        uint32_t pieces = 0;
        bool entered = true;  // not called since it began
    };
    struct TriggerCall {
        Pair pair;
        bool enter = false;
    };
    Pair MakePair(Collider2D* a, Collider2D* b) const;
    static Pair MakePair(const Piece& a, const Piece& b);
    uint32_t BodySlot(const Rigidbody2D* rb) const;
    uint32_t ColliderSlot(const Component* c) const;
    ColliderRecord* Record(const Collider2D* c);

    void EnsureBody(Rigidbody2D& rb, BodyRecord& rec);
    // A light body becomes a Box2D body where it stands, at its speed.
    void MakeBox2DBody(BodyRecord& rec);
    static b2Transform BodyAt(const BodyRecord& rec) {
        return rec.body ? rec.body->GetTransform() : rec.lightAt;
    }
    bool InWorld(const BodyRecord& rec) const { return rec.body || rec.light; }
    void MoveLightBodies(float dt);
    Rigidbody2D* AttachedBody(Collider2D& c, ColliderRecord& rec);
    // The colliders at or below root look for their body again.
    void ForgetAttachedBodies(Entity& root);
    void BuildFixtures(uint32_t slot);
    void DestroyFixtures(uint32_t slot);
    void ResetMass(b2Body* body, const Rigidbody2D* rb);
    uint32_t AddPiece(uint32_t colliderSlot, const b2Transform& at, b2Fixture* fixture, const b2Shape* own);
    void RemovePiece(uint32_t slot);
    void MovePiece(uint32_t slot, const b2Transform& at);
    // Pieces follow their bodies (and static colliders that code moved) to where they are now.
    void MoveBodyPieces();
    void MoveColliderPieces(ColliderRecord& rec, const b2Transform& at);

    // The trigger pass after a step (see the top of this file).
    void FindTriggerPairs();
    void Reinserted(uint32_t slot);
    void AddCandidate(uint32_t a, uint32_t b);
    const b2AABB& FatBox(const Piece& p) const { return trees_[p.tree].GetFatAABB(p.proxy); }
    void RemoveCandidate(size_t index);
    bool PiecesTouch(const Piece& a, const Piece& b, bool& swept) const;
    void TouchBegins(const Piece& a, const Piece& b);
    void TouchEnds(const Piece& a, const Piece& b);
    // After the layer matrix changed: every pair is made again under the new matrix.
    void Refilter();
    void FindMeetingTrees();

    void Dispatch();
    static void SendTrigger(Collider2D& self, Collider2D& other, bool enter);
    static void SendCollision(Collider2D& self, Collider2D& other, const ContactInfo& info, bool enter);
    bool IsLive(Collider2D* c) const { return ColliderSlot(c) != kNone; }

    // The live colliders whose pieces' boxes overlap box, that pass the layer and trigger filters and
    // touches(piece), in registration order.
    template <class Touches>
    std::vector<Collider2D*> Overlap(b2AABB box, LayerMask mask, bool hitTriggers, bool firstOnly,
                                     const Touches& touches);

    // b2ContactListener / b2ContactFilter
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    World& world_;
    b2World b2world_;
    std::vector<BodyRecord> bodies_;
    std::vector<uint32_t> freeBodies_;
    size_t lightBodies_ = 0;
    FlatMap bodyIndex_;  // Rigidbody2D → slot in bodies_
    std::vector<ColliderRecord> colliders_;
    std::vector<uint32_t> freeColliders_;
    FlatMap colliderIndex_;                               // Collider2D (as Component) → slot in colliders_
    std::vector<std::pair<uint64_t, uint32_t>> byOrder_;  // (order, slot), in order
    uint64_t nextOrder_ = 1;

    // Solid contacts, from Box2D.
    std::map<Pair, ContactInfo> touching_;
    std::vector<Pair> begun_;  // solid contacts begun during the current step

    // Triggers.
    std::array<b2DynamicTree, kTrees> trees_;
    std::array<uint32_t, kTrees> treeSizes_{};
    std::array<uint64_t, kTrees> meets_{};  // bit j of meets_[i]: pieces in trees i and j may meet
    std::vector<Piece> pieces_;
    std::vector<uint32_t> freePieces_;
    std::vector<uint32_t> goneWhilePass_;  // pieces removed since the last pass: free after it
    std::vector<uint32_t> movedPieces_;
    std::vector<uint32_t> reinserted_;
    std::vector<Candidate> candidates_;
    FlatMap candidateIndex_;                 // piece pair → index in candidates_
    std::vector<TriggerPair> triggerPairs_;  // in registration order of their pairs
    uint64_t triggerPairCalls_ = 0;
    uint32_t layerMatrixVersion_ = 0;

    // Dispatch's copies (handlers may switch colliders off, which edits the live sets), kept for their room.
    std::vector<TriggerCall> triggerCalls_;
    std::vector<std::pair<Pair, ContactInfo>> enters_, stays_;
};

}  // namespace mh
