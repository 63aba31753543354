/*
 * Runs a world's 2D physics: Box2D moves bodies and resolves solid contacts, while triggers,
 * kinematic bodies without solid colliders and spatial queries are handled here. Components
 * register in slot records, and Sync makes or moves the matching Box2D objects before a step or a
 * query. Each collider's convex shapes become pieces in bounding-box trees split by layer, which
 * trigger detection and queries share. A step keeps a fixed order: Sync, Box2D's step, light
 * bodies, transforms written back, trigger pairs, then the calls to components, so handlers run
 * when Box2D is not in the middle of a step.
 */
#include "platform/box2d/Box2DPhysics.h"

#include <algorithm>
#include <cmath>

#include "platform/box2d/ColliderShapes.h"
#include "platform/box2d/PhysicsComponents.h"
#include "platform/runtime/Entity.h"

namespace mh {

namespace {

// Box2D welds the points of a polygon closer than half its linear slop and aborts on a piece left with
// fewer than three points or without area. Far from the origin, the rounding of world positions turns a
// thin piece of a sprite's outline into such a sliver in the body's frame; it adds nothing to the shape.
bool BodyCanHold(const b2Vec2* pts, int n) {
    // Half the slop, squared, to compare with squared distances: a slop of 0.005 welds points
    // within 0.0025. A strip 1 long and 0.001 wide then has only two distinct corners and is
    // refused, although its area of 0.001 would pass the test below.
    const float weld = 0.25f * b2_linearSlop * b2_linearSlop;
    int distinct = 0;
    for (int i = 0; i < n; ++i) {
        bool apart = true;
        for (int j = 0; j < i && apart; ++j)
            apart = b2DistanceSquared(pts[i], pts[j]) > weld;
        distinct += apart ? 1 : 0;
    }
    if (distinct < 3) return false;
    float area = 0;
    // A fan of triangles from the first point. The sum is twice the signed area, hence the half,
    // and either winding passes.
    for (int i = 1; i + 1 < n; ++i)
        area += b2Cross(pts[i] - pts[0], pts[i + 1] - pts[0]);
    return std::fabs(area) * 0.5f > 1e-5f;
}

// The farthest a trigger is swept between two steps. Box2D moves no body farther in one step; a trigger
// that code moves farther was put somewhere, and meets only what it lands on.
constexpr float kMaxSweep = b2_maxTranslation;

// The farthest from the origin a position or a velocity reaches Box2D. Every value a template gives is
// bounded when it loads, but scales nested inside each other multiply: a product may be infinite or NaN,
// and Box2D aborts on those. Far beyond any dungeon, a value is held at this bound (NaN at 0).
constexpr float kMaxPhysicsCoordinate = 1e6f;

float Fit(float v) {
    // NaN is tested first because clamp would hand it back: its comparisons with both bounds are
    // false. Infinity comes out as 1e6.
    return std::isnan(v) ? 0.f : std::clamp(v, -kMaxPhysicsCoordinate, kMaxPhysicsCoordinate);
}

b2Vec2 B2(Vector2 v) {
    return {Fit(v.x), Fit(v.y)};
}

// Degrees as Box2D's radians, held the same way.
float Radians(float degrees) {
    return Fit(degrees) * math::kDegToRad;
}
Vector2 V2(b2Vec2 v) {
    return {v.x, v.y};
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

uint64_t AddressKey(const void* p) {
    return uint64_t(reinterpret_cast<uintptr_t>(p));
}
uint64_t PairKey(uint32_t a, uint32_t b) {
    // The first number fills the high 32 bits, so (1, 2) and (2, 1) give different keys; callers
    // must order the two first.
    return (uint64_t(a) << 32) | b;
}
void* PieceData(uint32_t slot) {
    // The tree carries the slot number itself, not an address, so it stays right when pieces_
    // grows and its elements move.
    return reinterpret_cast<void*>(uintptr_t(slot));
}
uint32_t PieceSlot(void* data) {
    return uint32_t(reinterpret_cast<uintptr_t>(data));
}

b2Transform Frame(Vector2 position, float degrees) {
    b2Transform xf;
    xf.Set(B2(position), Radians(degrees));
    return xf;
}
bool Same(const b2Transform& a, const b2Transform& b) {
    // Exact, without a tolerance: a frame at rest gives the same numbers again, and the smallest
    // real move still reaches the pieces.
    return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
}

// Calls emit(const b2Shape&) for every convex piece of the collider, in the frame's coordinates. Circles
// and boxes (every tile wall and most pieces of ammunition) are made without the heap.
template <class Emit>
void ForEachShape(const Collider2D& c, const b2Transform& frame, Emit&& emit) {
    // World positions become the frame's own: with the frame at (10, 0) and unrotated, a corner at
    // (11, 1) becomes (1, 1). Shapes made this way stay valid while the frame moves, until the
    // collider moves within it or changes scale.
    auto local = [&](Vector2 world) { return b2MulT(frame, B2(world)); };
    const Transform& t = c.transform();
    switch (c.shape()) {
        case Collider2D::Shape::Circle: {
            WorldShape w = ShapeInWorld(c);
            b2CircleShape circle;
            circle.m_p = local(w.centre);
            // A circle scaled to nothing still gets a radius of 0.001.
            circle.m_radius = std::max(Fit(w.radius), 0.001f);
            emit(circle);
            return;
        }
        case Collider2D::Shape::Box: {
            Vector2 h = static_cast<const BoxCollider2D&>(c).size * 0.5f;
            const Vector2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
            b2Vec2 pts[4];
            float area = 0;
            // Each corner goes through the transform by itself, so rotation and uneven scale end
            // up in the points. A size of (2, 1) starts from corners at (±1, ±0.5).
            for (int i = 0; i < 4; ++i)
                pts[i] = local(t.TransformPoint(Vector3(c.offset + corners[i])).xy());
            // Sums to twice the signed area; a box scaled flat emits nothing.
            for (int i = 0; i < 4; ++i)
                area += b2Cross(pts[i], pts[(i + 1) % 4]);
            if (std::fabs(area) * 0.5f < 1e-6f || !BodyCanHold(pts, 4)) return;
            b2PolygonShape poly;
            poly.Set(pts, 4);
            emit(poly);
            return;
        }
        case Collider2D::Shape::Polygon: {
            WorldShape w = ShapeInWorld(c);
            for (auto& piece : w.pieces) {
                // A degenerate piece is skipped and the others still count. This test is on the
                // world outline; BodyCanHold looks at the rounded points in the frame, which are
                // the ones Box2D gets.
                if (std::fabs(SignedArea(piece)) < 1e-6f) continue;
                b2Vec2 pts[b2_maxPolygonVertices];
                int n = 0;
                // Points beyond Box2D's limit for one polygon are dropped, which keeps the writes
                // inside pts.
                for (Vector2 p : piece)
                    if (n < b2_maxPolygonVertices) pts[n++] = local(p);
                if (!BodyCanHold(pts, n)) continue;
                b2PolygonShape poly;
                poly.Set(pts, n);
                emit(poly);
            }
            return;
        }
    }
}

// Which Box2DPhysics a world has: only ever one.
struct Installer {
    // Null both when the world has no physics yet and when it has another kind.
    static Box2DPhysics* Find(World& w) { return dynamic_cast<Box2DPhysics*>(w.physics()); }
};

}  // namespace

// --- The physics world ------------------------------------------------------------------------------------

Box2DPhysics& Box2DPhysics::For(World& world) {
    if (Box2DPhysics* p = Installer::Find(world)) return *p;
    auto physics = std::make_unique<Box2DPhysics>(world);
    // Taken before ownership passes to the world; moving the unique_ptr leaves the object where it
    // is.
    Box2DPhysics& ref = *physics;
    world.AdoptPhysics(std::move(physics));
    return ref;
}

// Starts without bodies or colliders; components are added later. The layer matrix version is
// noted together with the masks built from it, so Step can tell when they are out of date.
Box2DPhysics::Box2DPhysics(World& world) : world_(world), b2world_(b2Vec2(0, -9.81f)) {
    b2world_.SetContactListener(this);
    b2world_.SetContactFilter(this);
    layerMatrixVersion_ = PhysicsRules::LayerMatrixVersion();
    FindMeetingTrees();
}

Box2DPhysics::~Box2DPhysics() {
    // The b2World frees every body and fixture; no calls go back to components from here.
    b2world_.SetContactListener(nullptr);
}

uint32_t Box2DPhysics::BodySlot(const Rigidbody2D* rb) const {
    return bodyIndex_.Find(AddressKey(rb));
}

// Takes a Component because the key is the address: ForgetAttachedBodies looks up components
// without knowing their type, and a derived pointer could hold a different address. AddCollider
// and RemoveCollider cast before making the key for the same reason.
uint32_t Box2DPhysics::ColliderSlot(const Component* c) const {
    return colliderIndex_.Find(AddressKey(c));
}

Box2DPhysics::ColliderRecord* Box2DPhysics::Record(const Collider2D* c) {
    uint32_t slot = ColliderSlot(c);
    return slot == kNone ? nullptr : &colliders_[slot];
}

// Puts the collider registered first in front, so one touch has one key whichever way round it is
// reported: orders 7 and 3 give 3, 7. Both colliders must be registered, as their slots are used
// unchecked.
Box2DPhysics::Pair Box2DPhysics::MakePair(Collider2D* a, Collider2D* b) const {
    uint64_t oa = colliders_[ColliderSlot(a)].order, ob = colliders_[ColliderSlot(b)].order;
    return oa < ob ? Pair{oa, ob, a, b} : Pair{ob, oa, b, a};
}

// The same from pieces. They carry their collider's order themselves, so this still works when the
// collider's record is already gone.
Box2DPhysics::Pair Box2DPhysics::MakePair(const Piece& a, const Piece& b) {
    return a.order < b.order ? Pair{a.order, b.order, a.collider, b.collider}
                             : Pair{b.order, a.order, b.collider, a.collider};
}

// Only files a record; EnsureBody makes the body itself at the next sync. For a body already
// registered, a call does no more than make the colliders below look up their body afresh.
void Box2DPhysics::AddBody(Rigidbody2D& rb) {
    if (BodySlot(&rb) == kNone) {
        uint32_t slot;
        if (!freeBodies_.empty()) {
            slot = freeBodies_.back();
            freeBodies_.pop_back();
        } else {
            slot = uint32_t(bodies_.size());
            bodies_.emplace_back();
        }
        // A reused slot still holds values of its last owner, so its state is cleared by hand.
        BodyRecord& rec = bodies_[slot];
        rec.rb = &rb;
        rec.body = nullptr;
        rec.light = false;
        rec.hasMove = false;
        rec.restoreVelocity = false;
        rec.colliders.clear();
        bodyIndex_.Set(AddressKey(&rb), slot);
    }
    // Colliders below it move onto it at the next sync, unless a nearer body keeps them.
    ForgetAttachedBodies(rb.entity());
}

// Takes the body out but leaves its colliders registered and dirty, so the next sync builds them
// on whichever body they find then, or as static ones. The velocity goes back to the component
// first, and a later EnsureBody starts from it.
void Box2DPhysics::RemoveBody(Rigidbody2D& rb) {
    uint32_t slot = BodySlot(&rb);
    if (slot == kNone) return;
    if (InWorld(bodies_[slot])) {
        rb.velocity_ =
            V2(bodies_[slot].body ? bodies_[slot].body->GetLinearVelocity() : bodies_[slot].lightVelocity);
        // Fixtures go before their body: DestroyBody would free them too, and the collider records
        // would be left with dangling pointers. DestroyFixtures edits this list, so it is emptied
        // from the back instead of iterated.
        while (!bodies_[slot].colliders.empty()) {
            uint32_t c = bodies_[slot].colliders.back();
            DestroyFixtures(c);  // takes c off the list
            colliders_[c].dirty = true;
        }
        if (bodies_[slot].body) b2world_.DestroyBody(bodies_[slot].body);
        if (bodies_[slot].light) --lightBodies_;
    }
    BodyRecord& rec = bodies_[slot];
    rec.rb = nullptr;
    rec.body = nullptr;
    rec.light = false;
    rec.hasMove = false;
    rec.colliders.clear();
    bodyIndex_.Erase(AddressKey(&rb));
    freeBodies_.push_back(slot);
    ForgetAttachedBodies(rb.entity());
}

void Box2DPhysics::OnReparent(Entity& entity) {
    ForgetAttachedBodies(entity);
}

// Clears the remembered body of the colliders on root and below it, since a body added, removed or
// reparented can change the answer for that whole branch. The new search waits until AttachedBody
// is asked.
void Box2DPhysics::ForgetAttachedBodies(Entity& root) {
    auto visit = [this](auto& self, const Transform& t) -> void {
        for (const auto& comp : t.entity().components()) {
            if (!comp) continue;
            if (uint32_t slot = ColliderSlot(comp.get()); slot != kNone)
                colliders_[slot].attachedKnown = false;
        }
        for (const Transform* child : t.children())
            self(self, *child);
    };
    visit(visit, root.transform());
}

// Remembers the result of the search, including that there is no body: attachedKnown, not a null
// pointer, says whether it was done. Otherwise a static wall would repeat the search at each sync.
Rigidbody2D* Box2DPhysics::AttachedBody(Collider2D& c, ColliderRecord& rec) {
    if (!rec.attachedKnown) {
        rec.attached = PhysicsRules::FindAttachedRigidbody(c);
        rec.attachedKnown = true;
    }
    return rec.attached;
}

Rigidbody2D* Box2DPhysics::AttachedRigidbody(const Collider2D& c) {
    if (Box2DPhysics* physics = Installer::Find(c.world()))
        if (ColliderRecord* rec = physics->Record(&c)) return physics->AttachedBody(*rec->collider, *rec);
    return PhysicsRules::FindAttachedRigidbody(c);
}

// Registers a collider without shapes; dirty makes the next sync build them. The order is new each
// time, so a collider that is removed and added again counts as the latest and begins new pairs.
void Box2DPhysics::AddCollider(Collider2D& c) {
    if (ColliderSlot(&c) != kNone) return;
    uint32_t slot;
    if (!freeColliders_.empty()) {
        slot = freeColliders_.back();
        freeColliders_.pop_back();
    } else {
        slot = uint32_t(colliders_.size());
        colliders_.emplace_back();
    }
    ColliderRecord& rec = colliders_[slot];
    rec.collider = &c;
    rec.fixtures.clear();
    rec.pieces.clear();
    rec.body = nullptr;
    rec.bodySlot = kNone;
    rec.ownStatic = nullptr;
    rec.rigidbody = nullptr;
    rec.attached = nullptr;
    rec.attachedKnown = false;
    rec.lastScale = {1, 1, 1};
    rec.dirty = true;
    rec.built = false;
    rec.order = nextOrder_++;
    colliderIndex_.Set(AddressKey(static_cast<const Component*>(&c)), slot);
    // Orders only grow, so the list stays sorted.
    byOrder_.emplace_back(rec.order, slot);
}

// DestroyFixtures comes first because it can set off EndContact, which finds a collider's order
// through its slot. Pairs are then dropped by hand, as EndContact passes over colliders that are
// no longer live. The other side gets no call about the end of the touch.
void Box2DPhysics::RemoveCollider(Collider2D& c) {
    uint32_t slot = ColliderSlot(&c);
    if (slot == kNone) return;
    DestroyFixtures(slot);
    ColliderRecord& rec = colliders_[slot];
    if (rec.ownStatic) b2world_.DestroyBody(rec.ownStatic);
    rec.ownStatic = nullptr;
    // Orders are unique, so a search with slot 0 lands on the one entry that has this order.
    auto at = std::lower_bound(byOrder_.begin(), byOrder_.end(), std::make_pair(rec.order, uint32_t(0)));
    if (at != byOrder_.end() && at->first == rec.order) byOrder_.erase(at);
    rec.collider = nullptr;
    colliderIndex_.Erase(AddressKey(static_cast<const Component*>(&c)));
    freeColliders_.push_back(slot);
    auto involves = [&c](const Pair& p) { return p.a == &c || p.b == &c; };
    std::erase_if(touching_, [&](const auto& kv) { return involves(kv.first); });
    std::erase_if(triggerPairs_, [&](const TriggerPair& t) { return involves(t.pair); });
    std::erase_if(begun_, involves);
}

void Box2DPhysics::MarkDirty(Collider2D& c) {
    if (ColliderRecord* rec = Record(&c)) rec->dirty = true;
}

// The simulated body comes first, because a step can change its velocity; the component's own
// value serves while the body is not in the world.
Vector2 Box2DPhysics::Velocity(const Rigidbody2D& rb) const {
    uint32_t slot = BodySlot(&rb);
    if (slot != kNone && bodies_[slot].body) return V2(bodies_[slot].body->GetLinearVelocity());
    if (slot != kNone && bodies_[slot].light) return V2(bodies_[slot].lightVelocity);
    return rb.velocity_;
}

// The component's value is written too, because EnsureBody starts from it when the body is made
// later.
void Box2DPhysics::SetVelocity(Rigidbody2D& rb, Vector2 v) {
    rb.velocity_ = v;
    uint32_t slot = BodySlot(&rb);
    if (slot != kNone && bodies_[slot].body) bodies_[slot].body->SetLinearVelocity(B2(v));
    if (slot != kNone && bodies_[slot].light) bodies_[slot].lightVelocity = B2(v);
}

// Only notes the target; the next step with a positive dt uses it and forgets it. A second call
// before then replaces the first, and a body that is not registered ignores both.
void Box2DPhysics::MovePosition(Rigidbody2D& rb, Vector2 target) {
    uint32_t slot = BodySlot(&rb);
    if (slot == kNone) return;
    bodies_[slot].hasMove = true;
    bodies_[slot].moveTarget = target;
}

float Box2DPhysics::Mass(const Rigidbody2D& rb) const {
    uint32_t slot = BodySlot(&rb);
    if (slot != kNone && bodies_[slot].body) return bodies_[slot].body->GetMass();
    // A kinematic body has no mass, in Box2D as here.
    if (slot != kNone && bodies_[slot].light) return 0;
    return rb.mass;
}

// Brings one body in line with its transform: made the first time, moved later if the transform
// differs from what was last noted. A kinematic body starts as a light one, just a frame and a
// velocity kept here, and gets a Box2D body only when a solid collider needs it.
void Box2DPhysics::EnsureBody(Rigidbody2D& rb, BodyRecord& rec) {
    Vector2 pos = rb.transform().position().xy();
    float rot = rb.transform().rotation();
    if (!InWorld(rec) && rb.bodyType == RigidbodyType2D::Kinematic) {
        rec.light = true;
        ++lightBodies_;
        rec.lightAt = Frame(pos, rot);
        rec.lightVelocity = B2(rb.velocity_);
        rec.lastSynced = pos;
        rec.lastRotation = rot;
        rec.piecesAt = rec.lightAt;
        return;
    }
    if (!InWorld(rec)) {
        b2BodyDef def;
        def.type = rb.bodyType == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                   : rb.bodyType == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                               : b2_staticBody;
        def.position = B2(pos);
        def.angle = Radians(rot);
        def.fixedRotation = rb.freezeRotation;
        def.gravityScale = rb.gravityScale;
        def.linearDamping = rb.linearDrag;
        def.linearVelocity = B2(rb.velocity_);
        def.bullet = false;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rec.body = b2world_.CreateBody(&def);
        rec.lastSynced = pos;
        rec.lastRotation = rot;
        rec.piecesAt = rec.body->GetTransform();
        return;
    }
    // Code moved the entity since the last step: the body jumps there.
    if (pos != rec.lastSynced || rot != rec.lastRotation) {
        if (rec.body) {
            rec.body->SetTransform(B2(pos), Radians(rot));
            // SetTransform does not wake a sleeping body, and one that was lifted off its support
            // has to start falling.
            rec.body->SetAwake(true);
        } else {
            rec.lightAt = Frame(pos, rot);
        }
        // Without this the next sync would take the same difference for another move.
        rec.lastSynced = pos;
        rec.lastRotation = rot;
    }
}

// Turns a light body into a Box2D one, in the same place and with the same velocity, because a
// fixture has to sit on a Box2D body. Nothing here turns it back, so it stays that way until
// RemoveBody.
void Box2DPhysics::MakeBox2DBody(BodyRecord& rec) {
    b2BodyDef def;
    def.type = b2_kinematicBody;
    def.position = rec.lightAt.p;
    def.angle = rec.lightAt.q.GetAngle();
    def.fixedRotation = rec.rb->freezeRotation;
    def.linearVelocity = rec.lightVelocity;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rec.rb);
    rec.body = b2world_.CreateBody(&def);
    rec.light = false;
    --lightBodies_;
}

void Box2DPhysics::MoveLightBodies(float dt) {
    // EnsureBody raises this count, MakeBox2DBody and RemoveBody lower it. It has to match the
    // light flags, or light bodies would be left standing here.
    if (lightBodies_ == 0) return;
    for (BodyRecord& rec : bodies_) {
        if (!rec.rb || !rec.light) continue;
        // What Box2D does for a kinematic body: its velocity for the step (or the one that reaches the
        // MovePosition target), never farther than b2_maxTranslation.
        b2Vec2 v = rec.lightVelocity;
        if (rec.hasMove && dt > 0) {
            // With a dt of 0.02, a target 0.5 away gives 25 units a second and is reached in this
            // step. One 10 away is cut to b2_maxTranslation below, and the rest of the way is
            // forgotten along with hasMove.
            v = (1 / dt) * (B2(rec.moveTarget) - rec.lightAt.p);
            rec.hasMove = false;
        }
        b2Vec2 move = dt * v;
        if (move.LengthSquared() > b2_maxTranslationSquared) move *= b2_maxTranslation / move.Length();
        if (move.x == 0 && move.y == 0) continue;
        rec.lightAt.p += move;
        Vector2 p = V2(rec.lightAt.p);
        // Depth stays as it is; the simulation knows only x and y.
        Vector3 old = rec.rb->transform().position();
        rec.rb->transform().SetPosition({p.x, p.y, old.z});
        // Notes the move as the simulation's own, so EnsureBody does not take it for one made by
        // code.
        rec.lastSynced = p;
    }
}

// Has to follow a change of fixtures on a dynamic body, because Box2D then works the mass out
// again from the shapes.
void Box2DPhysics::ResetMass(b2Body* body, const Rigidbody2D* rb) {
    if (!body || !rb || rb->bodyType != RigidbodyType2D::Dynamic) return;
    // The authored mass wins over what the shapes would give.
    b2MassData md;
    body->GetMassData(&md);
    // Box2D turns a mass of 0 or less into 1, so a body authored without mass gets a tiny one
    // instead. The centre worked out from the shapes is handed back unchanged.
    md.mass = std::max(rb->mass, 0.0001f);
    body->SetMassData(&md);
}

// Undoes BuildFixtures: pieces leave their trees, fixtures leave Box2D, and the collider leaves
// its body's list. Pieces go first, so none is left pointing at a freed fixture. A static body of
// the collider's own is kept for the next build. With nothing built, the call has no effect on
// Box2D.
void Box2DPhysics::DestroyFixtures(uint32_t slot) {
    ColliderRecord& rec = colliders_[slot];
    for (uint32_t piece : rec.pieces)
        RemovePiece(piece);
    rec.pieces.clear();
    bool hadFixtures = !rec.fixtures.empty();
    if (rec.body)
        for (b2Fixture* f : rec.fixtures)
            rec.body->DestroyFixture(f);
    rec.fixtures.clear();
    if (rec.bodySlot != kNone) {
        auto& list = bodies_[rec.bodySlot].colliders;
        // The order of this list carries no meaning, so the last entry may fill the gap.
        if (auto it = std::find(list.begin(), list.end(), slot); it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
        if (hadFixtures) ResetMass(rec.body, rec.rigidbody);
    }
    rec.body = nullptr;
    rec.bodySlot = kNone;
    rec.built = false;
}

// Builds a collider from nothing: finds its body, settles the frame its shapes are expressed in,
// then makes one piece per convex shape. A solid collider's piece has a Box2D fixture behind it; a
// trigger's has none.
void Box2DPhysics::BuildFixtures(uint32_t slot) {
    DestroyFixtures(slot);
    Collider2D& c = *colliders_[slot].collider;
    Rigidbody2D* rb = AttachedBody(c, colliders_[slot]);
    uint32_t bodySlot = kNone;
    if (rb) {
        bodySlot = BodySlot(rb);
        if (bodySlot == kNone) {
            // Enabled, but its OnEnable has not run yet (a neighbour's OnEnable asked a query).
            AddBody(*rb);
            // AddBody may have moved the records by growing bodies_, which is why a slot and not a
            // reference is held across the call.
            bodySlot = BodySlot(rb);
        }
        EnsureBody(*rb, bodies_[bodySlot]);
    }
    ColliderRecord& rec = colliders_[slot];
    const Transform& t = c.transform();
    Vector2 pos = t.position().xy();
    float rot = t.rotation();
    b2Body* body = nullptr;
    b2Transform frame;
    if (rb) {
        // The first solid collider promotes a light body, and this must happen before the body
        // pointer is read below. Triggers alone leave it light.
        if (!c.isTrigger && bodies_[bodySlot].light) MakeBox2DBody(bodies_[bodySlot]);
        body = bodies_[bodySlot].body;
        frame = BodyAt(bodies_[bodySlot]);
        // Left over from a build without a rigidbody; the fixtures now go onto the rigidbody's
        // body.
        if (rec.ownStatic) {
            b2world_.DestroyBody(rec.ownStatic);
            rec.ownStatic = nullptr;
        }
        bodies_[bodySlot].colliders.push_back(slot);
    } else {
        frame = Frame(pos, rot);
        rec.staticFrame = frame;
        if (!c.isTrigger) {
            // One static body per collider, so a wall that code moves takes no other wall with it.
            // It is reused by later builds.
            if (!rec.ownStatic) {
                b2BodyDef def;
                def.type = b2_staticBody;
                rec.ownStatic = b2world_.CreateBody(&def);
            }
            rec.ownStatic->SetTransform(frame.p, Radians(rot));
            body = rec.ownStatic;
        } else if (rec.ownStatic) {
            b2world_.DestroyBody(rec.ownStatic);
            rec.ownStatic = nullptr;
        }
    }
    rec.rigidbody = rb;
    rec.body = body;
    rec.bodySlot = bodySlot;
    rec.lastSynced = pos;
    rec.lastRotation = rot;
    rec.lastScale = t.lossyScale();
    rec.layer = c.entity().layer();
    if (rb) {
        // Where the collider sits as seen from its body. Sync compares both values to find a
        // collider that moved on the body, as opposed to one carried along by it.
        rec.relativePosition = rb->transform().InverseTransformPoint(t.position()).xy();
        rec.relativeRotation = rot - rb->transform().rotation();
    }

    if (c.isTrigger) {
        ForEachShape(c, frame, [&](const b2Shape& shape) {
            // The shape is a local variable of ForEachShape, so AddPiece copies it into the piece.
            uint32_t piece = AddPiece(slot, frame, nullptr, &shape);
            colliders_[slot].pieces.push_back(piece);
        });
    } else {
        b2FixtureDef def;
        def.density = c.density;
        def.friction = c.friction;
        def.restitution = c.bounciness;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        ForEachShape(c, frame, [&](const b2Shape& shape) {
            def.shape = &shape;
            // CreateFixture makes its own copy of the shape, so the piece needs none.
            b2Fixture* f = body->CreateFixture(&def);
            colliders_[slot].fixtures.push_back(f);
            uint32_t piece = AddPiece(slot, frame, f, nullptr);
            colliders_[slot].pieces.push_back(piece);
        });
        // Once, after the last fixture, since adding one with a density replaces the mass.
        ResetMass(body, rb);
    }
    // Cleared even when no shape was emitted, so a collider scaled flat is not built again at each
    // sync. A later change of scale still leads to a rebuild.
    colliders_[slot].dirty = false;
    colliders_[slot].built = true;
}

// Puts one convex shape into the tree for its collider's layer and queues it for the next trigger
// pass. Without a fixture the piece is a trigger and keeps a copy of own; with one it is solid and
// own is null.
uint32_t Box2DPhysics::AddPiece(uint32_t colliderSlot, const b2Transform& at, b2Fixture* fixture,
                                const b2Shape* own) {
    uint32_t slot;
    if (!freePieces_.empty()) {
        slot = freePieces_.back();
        freePieces_.pop_back();
    } else {
        slot = uint32_t(pieces_.size());
        pieces_.emplace_back();
    }
    const ColliderRecord& rec = colliders_[colliderSlot];
    Piece& p = pieces_[slot];
    p.alive = true;
    p.trigger = fixture == nullptr;
    p.onBody = rec.bodySlot != kNone;
    p.moved = false;
    p.colliderSlot = colliderSlot;
    p.collider = rec.collider;
    p.order = rec.order;
    p.fixture = fixture;
    p.circle = false;
    if (own) {
        if (own->GetType() == b2Shape::e_circle) {
            p.circle = true;
            p.circleShape = static_cast<const b2CircleShape&>(*own);
        } else {
            p.polygonShape = static_cast<const b2PolygonShape&>(*own);
        }
    }
    // A new piece has no way behind it: it counts as last seen here, so it is not swept from
    // anywhere.
    p.at = p.passAt = at;
    p.shape().ComputeAABB(&p.box, at, 0);
    p.passBox = p.box;
    p.tree = uint8_t(TreeOf(rec.layer));
    p.proxy = trees_[p.tree].CreateProxy(p.box, PieceData(slot));
    ++treeSizes_[p.tree];
    p.reinserted = false;
    Reinserted(slot);
    return slot;
}

void Box2DPhysics::RemovePiece(uint32_t slot) {
    Piece& p = pieces_[slot];
    // A second removal would destroy the proxy and free the slot twice.
    if (!p.alive) return;
    p.alive = false;
    trees_[p.tree].DestroyProxy(p.proxy);
    --treeSizes_[p.tree];
    p.proxy = -1;
    p.fixture = nullptr;
    // Candidates may still name it: it is freed once the next trigger pass has let go of them.
    goneWhilePass_.push_back(slot);
}

// May run several times between two trigger passes. The way is measured from passAt, where the
// last pass saw the piece, so moves of 0.5 and then 1 in one direction make a way of 1.5.
void Box2DPhysics::MovePiece(uint32_t slot, const b2Transform& at) {
    Piece& p = pieces_[slot];
    if (Same(p.at, at)) return;
    p.at = at;
    p.shape().ComputeAABB(&p.box, at, 0);
    b2Vec2 d = at.p - p.passAt.p;
    b2AABB box = p.box;
    if (d.LengthSquared() <= kMaxSweep * kMaxSweep) {
        // Over the way it went, so what it passed stays a candidate for the swept test.
        box.Combine(p.passBox);
    } else {
        // MoveProxy stretches the box in the tree along d, which after a jump would cover ground
        // the piece is not heading for.
        d.SetZero();
    }
    // Reinserted only once it leaves its box in the tree, which reaches ahead of where it goes.
    if (!FatBox(p).Contains(box) && trees_[p.tree].MoveProxy(p.proxy, box, d)) Reinserted(slot);
    // Listed once however often it moves; the pass then resets only the pieces in this list.
    if (!p.moved) {
        p.moved = true;
        movedPieces_.push_back(slot);
    }
}

void Box2DPhysics::MoveColliderPieces(ColliderRecord& rec, const b2Transform& at) {
    for (uint32_t piece : rec.pieces)
        MovePiece(piece, at);
}

// Compares each body's frame with the one its pieces last received, so a resting body costs one
// comparison. Sync calls this for moves made by code, and FindTriggerPairs again for those made by
// the step.
void Box2DPhysics::MoveBodyPieces() {
    for (BodyRecord& br : bodies_) {
        if (!br.rb || !InWorld(br) || br.colliders.empty()) continue;
        b2Transform xf = BodyAt(br);
        if (Same(xf, br.piecesAt)) continue;
        br.piecesAt = xf;
        for (uint32_t c : br.colliders)
            MoveColliderPieces(colliders_[c], xf);
    }
}

// Brings bodies, then colliders, up to date with the transforms. Bodies come first because shapes
// are expressed in their body's frame. Colliders go in registration order, so fixtures reach Box2D
// in a repeatable sequence.
void Box2DPhysics::Sync() {
    for (BodyRecord& rec : bodies_)
        if (rec.rb) EnsureBody(*rec.rb, rec);
    for (size_t i = 0; i < byOrder_.size(); ++i) {
        uint32_t slot = byOrder_[i].second;
        ColliderRecord& rec = colliders_[slot];
        Collider2D* c = rec.collider;
        Rigidbody2D* rb = AttachedBody(*c, rec);
        const Transform& t = c->transform();
        Vector2 pos = t.position().xy();
        float rot = t.rotation();
        // A new scale changes the shapes, a new body changes the frame they are in, and a new
        // layer belongs to another tree. Moving alone is none of these and is dealt with below,
        // more cheaply.
        bool rebuild = rec.dirty || !rec.built || rb != rec.rigidbody || t.lossyScale() != rec.lastScale ||
                       c->entity().layer() != rec.layer;
        if (!rb) {
            if (!rebuild && (pos != rec.lastSynced || rot != rec.lastRotation)) {
                // A static collider that was moved: move its frame, keep its shapes.
                rec.staticFrame = Frame(pos, rot);
                if (rec.ownStatic) rec.ownStatic->SetTransform(rec.staticFrame.p, Radians(rot));
                MoveColliderPieces(rec, rec.staticFrame);
                rec.lastSynced = pos;
                rec.lastRotation = rot;
            }
        } else if (&rb->entity() != &c->entity() && !rebuild) {
            // A collider on a child (a weapon turning with the aim) is rebuilt when it moves on its body.
            Vector2 rel = rb->transform().InverseTransformPoint(t.position()).xy();
            float relRot = rot - rb->transform().rotation();
            rebuild = rel != rec.relativePosition || relRot != rec.relativeRotation;
        }
        if (rebuild) BuildFixtures(slot);
    }
    MoveBodyPieces();
}

// Advances the world by dt. Sync has to come first so that Box2D starts from the current
// transforms, and Dispatch last, since handlers may remove bodies, which Box2D does not allow
// during its own step.
void Box2DPhysics::Step(float dt) {
    if (PhysicsRules::LayerMatrixVersion() != layerMatrixVersion_) Refilter();
    Sync();
    for (BodyRecord& rec : bodies_) {
        if (!rec.rb || !rec.hasMove || !rec.body || dt <= 0) continue;
        rec.keptVelocity = rec.body->GetLinearVelocity();
        // The target is reached by velocity and not by a jump: going 0.1 with a dt of 0.02 takes 5
        // units a second for this one step. The velocity from before is put back afterwards.
        rec.body->SetLinearVelocity(B2((rec.moveTarget - V2(rec.body->GetPosition())) / dt));
        rec.body->SetAwake(true);
        rec.hasMove = false;
        rec.restoreVelocity = true;
    }
    // Emptied right before the step, so that it lists the touches this step begins.
    begun_.clear();
    // Eight rounds of Box2D's velocity solver and three of its position solver.
    b2world_.Step(dt, 8, 3);
    MoveLightBodies(dt);
    for (BodyRecord& rec : bodies_) {
        if (!rec.rb || !rec.body) continue;
        if (rec.restoreVelocity) {
            rec.body->SetLinearVelocity(rec.keptVelocity);
            rec.restoreVelocity = false;
        }
        if (rec.body->GetType() == b2_staticBody) continue;
        Vector2 p = V2(rec.body->GetPosition());
        Rigidbody2D* rb = rec.rb;
        bool turned = !rb->freezeRotation && rec.body->GetAngle() != rec.lastRotation * math::kDegToRad;
        // A body that stood still (asleep, or a kinematic one that code moves) keeps its transform as it is.
        if (p == rec.lastSynced && !turned) continue;
        Vector3 old = rb->transform().position();
        rb->transform().SetPosition({p.x, p.y, old.z});
        if (!rb->freezeRotation) rb->transform().SetRotation(rec.body->GetAngle() * math::kRadToDeg);
        rec.lastSynced = p;
        // Read back instead of computed: the transform may return a slightly different angle from
        // the one it was given, and EnsureBody would take the difference for a move by code.
        rec.lastRotation = rb->transform().rotation();
    }
    FindTriggerPairs();
    Dispatch();
}

// --- Triggers ---------------------------------------------------------------------------------------------

void Box2DPhysics::Reinserted(uint32_t slot) {
    Piece& p = pieces_[slot];
    // Keeps a piece from being queued, and its neighbours from being searched, twice in one pass.
    if (p.reinserted) return;
    p.reinserted = true;
    reinserted_.push_back(slot);
}

// Keeps, for each tree, a bit mask of the trees it can meet. Tree 32 lies outside the layer matrix
// and meets every tree. If layer 3 collides only with layer 5, its mask has bits 5 and 32.
void Box2DPhysics::FindMeetingTrees() {
    for (int i = 0; i < kTrees; ++i) {
        meets_[size_t(i)] = 0;
        for (int j = 0; j < kTrees; ++j)
            if (i == 32 || j == 32 || PhysicsRules::LayersCollide(i, j))
                meets_[size_t(i)] |= uint64_t(1) << j;
    }
}

// Finds the touching trigger pairs in three stages: reinserted pieces search for neighbours and
// add candidates, candidates that may have changed are tested and their touches counted, and the
// notes of the pass are reset. Searching for reinserted pieces is enough, because two boxes in the
// trees can start to overlap only when one of them is replaced.
void Box2DPhysics::FindTriggerPairs() {
    MoveBodyPieces();
    struct Finder {
        Box2DPhysics* physics;
        uint32_t slot;
        const b2DynamicTree* tree;
        bool QueryCallback(int32 proxyId) {
            uint32_t other = PieceSlot(tree->GetUserData(proxyId));
            if (other != slot) physics->AddCandidate(slot, other);
            return true;
        }
    };
    for (size_t k = 0; k < reinserted_.size(); ++k) {
        uint32_t slot = reinserted_[k];
        Piece& p = pieces_[slot];
        p.reinserted = false;
        if (!p.alive) continue;
        const b2AABB box = FatBox(p);
        // Visits the lowest set bit, then clears it: a mask of binary 101000 gives tree 3, then
        // tree 5.
        for (uint64_t meets = meets_[p.tree]; meets; meets &= meets - 1) {
            int t = __builtin_ctzll(meets);
            if (treeSizes_[size_t(t)] == 0) continue;
            Finder finder{this, slot, &trees_[size_t(t)]};
            trees_[size_t(t)].Query(&finder, box);
        }
    }
    reinserted_.clear();
    // The index moves on only when a candidate stays, because RemoveCandidate puts the last one in
    // its place.
    for (size_t i = 0; i < candidates_.size();) {
        Candidate& c = candidates_[i];
        const Piece& a = pieces_[c.a];
        const Piece& b = pieces_[c.b];
        if (!a.alive || !b.alive || !b2TestOverlap(FatBox(a), FatBox(b))) {
            // A dead piece still holds its collider and order until the end of the pass, and
            // TouchEnds needs them to find the pair.
            if (c.touching) TouchEnds(a, b);
            RemoveCandidate(i);
            continue;
        }
        // A pair at rest keeps its last answer. A touch found by the sweep is the exception: the
        // trigger only passed through, so it is tested again in the next pass even if nothing
        // moves, and can end there.
        if (c.fresh || c.swept || a.moved || b.moved) {
            bool swept = false;
            bool touching = PiecesTouch(a, b, swept);
            c.fresh = false;
            c.swept = swept;
            if (touching != c.touching) {
                c.touching = touching;
                if (touching) {
                    TouchBegins(a, b);
                } else {
                    TouchEnds(a, b);
                }
            }
        }
        ++i;
    }
    // Has to wait until the candidates are done. A trigger that was rebuilt loses its old pieces
    // and touches with new ones in the same loop, so its count may drop to 0 on the way. Erased at
    // that point, the pair would come back as new and send a second enter.
    std::erase_if(triggerPairs_, [](const TriggerPair& t) { return t.pieces == 0; });
    for (uint32_t slot : movedPieces_) {
        Piece& p = pieces_[slot];
        p.moved = false;
        // What this pass saw is where the next sweep starts.
        p.passAt = p.at;
        p.passBox = p.box;
    }
    movedPieces_.clear();
    for (uint32_t slot : goneWhilePass_) {
        pieces_[slot].collider = nullptr;
        freePieces_.push_back(slot);
    }
    goneWhilePass_.clear();
}

// Remembers two pieces worth testing: at least one a trigger, of different colliders, and allowed
// by MayTrigger. Solid pairs are left to Box2D. The rule is asked only here, so a change to its
// answer must lead to new pieces or to Refilter; a new layer or rigidbody does so through the
// rebuild in Sync.
void Box2DPhysics::AddCandidate(uint32_t a, uint32_t b) {
    // Two pieces may find each other in the same pass: 9 meeting 4 and 4 meeting 9 must give one
    // key.
    if (a > b) std::swap(a, b);
    const Piece& pa = pieces_[a];
    const Piece& pb = pieces_[b];
    if ((!pa.trigger && !pb.trigger) || pa.colliderSlot == pb.colliderSlot) return;
    const ColliderRecord& ra = colliders_[pa.colliderSlot];
    const ColliderRecord& rb = colliders_[pb.colliderSlot];
    bool meet = pa.trigger ? PhysicsRules::MayTrigger(*ra.collider, ra.rigidbody, *rb.collider, rb.rigidbody)
                           : PhysicsRules::MayTrigger(*rb.collider, rb.rigidbody, *ra.collider, ra.rigidbody);
    if (!meet) return;
    uint64_t key = PairKey(a, b);
    if (candidateIndex_.Find(key) != FlatMap::kNone) return;
    candidateIndex_.Set(key, uint32_t(candidates_.size()));
    Candidate c;
    c.a = a;
    c.b = b;
    candidates_.push_back(c);
}

void Box2DPhysics::RemoveCandidate(size_t index) {
    candidateIndex_.Erase(PairKey(candidates_[index].a, candidates_[index].b));
    // The last candidate fills the gap and its index entry follows. When the removed one is itself
    // the last, Set would put back the key just erased.
    if (index + 1 != candidates_.size()) {
        candidates_[index] = candidates_.back();
        candidateIndex_.Set(PairKey(candidates_[index].a, candidates_[index].b), uint32_t(index));
    }
    candidates_.pop_back();
}

// Tests the exact shapes where they are now and, failing that, the way a trigger took since the
// last pass against a solid piece. swept tells the caller that the touch came from the way alone.
bool Box2DPhysics::PiecesTouch(const Piece& a, const Piece& b, bool& swept) const {
    swept = false;
    if (b2TestOverlap(a.box, b.box) && b2TestOverlap(&a.shape(), 0, &b.shape(), 0, a.at, b.at)) return true;
    // A trigger on a body that moved since the last pass is swept against a solid collider: where it
    // stood then, moved in a straight line to where it is, turned as it is now.
    const Piece* t = a.trigger && !b.trigger ? &a : b.trigger && !a.trigger ? &b : nullptr;
    if (!t || !t->onBody || !t->moved) return false;
    const Piece& s = t == &a ? b : a;
    b2Vec2 solidMoved = s.moved ? s.at.p - s.passAt.p : b2Vec2_zero;
    // The motion as seen from the solid piece: a trigger that went 1.5 to the right while a wall
    // went 0.5 has a way of 1. If both went equally far, the way is zero and nothing was passed.
    b2Vec2 way = (t->at.p - t->passAt.p) - solidMoved;
    float length2 = way.LengthSquared();
    if (length2 == 0 || length2 > kMaxSweep * kMaxSweep) return false;
    b2AABB path = t->box;
    b2AABB from = t->passBox;
    // Shifted by the solid piece's own motion, so the whole path is set against the solid where it
    // is now. The box test then spares the cast when the path does not come near.
    from.lowerBound += solidMoved;
    from.upperBound += solidMoved;
    path.Combine(from);
    if (!b2TestOverlap(path, s.box)) return false;
    b2ShapeCastInput in;
    in.proxyA.Set(&s.shape(), 0);
    in.proxyB.Set(&t->shape(), 0);
    in.transformA = s.at;
    // Starts one way back, so the cast ends at the trigger's present place.
    in.transformB = b2Transform(t->at.p - way, t->at.q);
    in.translationB = way;
    b2ShapeCastOutput out;
    swept = b2ShapeCast(&out, &in);
    return swept;
}

// Counts touching pieces per pair of colliders, in a list sorted by registration order. A trigger
// over two pieces of one wall has a count of 2 and sends a single enter; the pair lasts until
// neither piece touches.
void Box2DPhysics::TouchBegins(const Piece& a, const Piece& b) {
    Pair p = MakePair(a, b);
    auto it = std::lower_bound(triggerPairs_.begin(), triggerPairs_.end(), p,
                               [](const TriggerPair& t, const Pair& q) { return t.pair < q; });
    if (it != triggerPairs_.end() && it->pair.first == p.first && it->pair.second == p.second) {
        ++it->pieces;
        return;
    }
    triggerPairs_.insert(it, TriggerPair{p, 1, true});
}

// Only counts down. The entry stays listed, even at 0, until the end of the trigger pass, so a
// touch found again in that pass carries on.
void Box2DPhysics::TouchEnds(const Piece& a, const Piece& b) {
    Pair p = MakePair(a, b);
    auto it = std::lower_bound(triggerPairs_.begin(), triggerPairs_.end(), p,
                               [](const TriggerPair& t, const Pair& q) { return t.pair < q; });
    // A pair already gone went with one of its colliders.
    if (it != triggerPairs_.end() && it->pair.first == p.first && it->pair.second == p.second &&
        it->pieces > 0)
        --it->pieces;
}

// Starts the trigger search over for a changed layer matrix. Touches are counted down but their
// pairs stay listed, so a pair the new matrix still allows is counted up again in the next pass
// and goes on as a stay, without another enter.
void Box2DPhysics::Refilter() {
    layerMatrixVersion_ = PhysicsRules::LayerMatrixVersion();
    for (const Candidate& c : candidates_)
        if (c.touching) TouchEnds(pieces_[c.a], pieces_[c.b]);
    candidates_.clear();
    candidateIndex_.Clear();
    FindMeetingTrees();
    for (uint32_t slot = 0; slot < pieces_.size(); ++slot)
        if (pieces_[slot].alive) Reinserted(slot);
    // Box2D looks at its contacts' filters again too.
    for (const ColliderRecord& rec : colliders_)
        for (b2Fixture* f : rec.fixtures)
            f->Refilter();
}

// --- Calls ------------------------------------------------------------------------------------------------

void Box2DPhysics::SendTrigger(Collider2D& self, Collider2D& other, bool enter) {
    Entity& e = self.entity();
    // Indexed, with the size read anew each round, so the loop still holds if a handler adds a
    // component. Each component is asked whether it is enabled only at its turn, as an earlier
    // handler may have switched it off.
    for (size_t i = 0; i < e.components().size(); ++i) {
        Component* comp = e.components()[i].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (enter) {
            comp->OnTriggerEnter(other);
        } else {
            comp->OnTriggerStay(other);
        }
    }
}

// The normal in info must already be turned for self: it points from other towards self.
void Box2DPhysics::SendCollision(Collider2D& self, Collider2D& other, const ContactInfo& info, bool enter) {
    Collision2D col;
    col.collider = &other;
    col.otherCollider = &self;
    col.point = info.point;
    col.normal = info.normal;
    Entity& e = self.entity();
    for (size_t i = 0; i < e.components().size(); ++i) {
        Component* comp = e.components()[i].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (enter) {
            comp->OnCollisionEnter(col);
        } else {
            comp->OnCollisionStay(col);
        }
    }
}

// Sends the calls of one step: triggers, then collisions that began, then those that go on. Both
// colliders of a pair are told, the one registered first before the other.
void Box2DPhysics::Dispatch() {
    // Copies: handlers may switch colliders off, which edits the live sets.
    triggerCalls_.clear();
    for (TriggerPair& t : triggerPairs_) {
        triggerCalls_.push_back({t.pair, t.entered});
        // The enter goes out once; from the next step on the same pair is a stay.
        t.entered = false;
    }
    triggerPairCalls_ += triggerCalls_.size();
    enters_.clear();
    stays_.clear();
    // A touch that began and ended within the same step is no longer in touching_ and sends
    // nothing.
    for (const Pair& p : begun_)
        if (auto it = touching_.find(p); it != touching_.end()) enters_.emplace_back(p, it->second);
    // The remaining touches are stays; they repeat the point and normal noted when the touch
    // began.
    for (auto& [p, info] : touching_)
        if (std::find_if(enters_.begin(), enters_.end(), [&pair = p](const auto& e) {
                return e.first.first == pair.first && e.first.second == pair.second;
            }) == enters_.end())
            stays_.emplace_back(p, info);

    for (const TriggerCall& call : triggerCalls_) {
        const Pair& p = call.pair;
        if (IsLive(p.a) && IsLive(p.b)) SendTrigger(*p.a, *p.b, call.enter);
        // Asked again, since a handler in the first call may have removed either collider.
        if (IsLive(p.a) && IsLive(p.b)) SendTrigger(*p.b, *p.a, call.enter);
    }
    for (auto& [p, info] : enters_) {
        // The stored normal points from a to b. With a floor as a and a ball on it as b it is (0,
        // 1): the ball gets that, the floor gets (0, -1).
        ContactInfo flipped{info.point, -info.normal};
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.a, *p.b, flipped, true);
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.b, *p.a, info, true);
    }
    for (auto& [p, info] : stays_) {
        ContactInfo flipped{info.point, -info.normal};
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.a, *p.b, flipped, false);
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.b, *p.a, info, false);
    }
}

// --- Solid contacts ---------------------------------------------------------------------------------------

void Box2DPhysics::BeginContact(b2Contact* contact) {
    // Box2D calls this in the middle of its step, so the touch is only noted here and components
    // hear of it in Dispatch.
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!IsLive(a) || !IsLive(b) || a == b) return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    Pair p = MakePair(a, b);
    // Box2D's normal points from A to B; stored as seen by the pair's second collider.
    Vector2 normal = V2(wm.normal);
    if (p.a != a) normal = -normal;
    ContactInfo info{contact->GetManifold()->pointCount > 0 ? V2(wm.points[0]) : Vector2{}, normal};
    // A second contact between the same two colliders finds the pair already there: it is no new
    // beginning and leaves the point and normal alone.
    if (touching_.emplace(p, info).second) begun_.push_back(p);
}

void Box2DPhysics::EndContact(b2Contact* contact) {
    // Also reached outside a step, when DestroyFixture takes away a fixture that was touching.
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!IsLive(a) || !IsLive(b)) return;
    // Two colliders may touch through several fixtures; the pair ends when the last contact does.
    for (b2ContactEdge* edge = contact->GetFixtureA()->GetBody()->GetContactList(); edge; edge = edge->next) {
        b2Contact* other = edge->contact;
        // The contact that is ending can still be in the list, so it must not count as one that
        // remains.
        if (other == contact || !other->IsTouching()) continue;
        Collider2D* x = ColliderOf(other->GetFixtureA());
        Collider2D* y = ColliderOf(other->GetFixtureB());
        if ((x == a && y == b) || (x == b && y == a)) return;
    }
    touching_.erase(MakePair(a, b));
}

bool Box2DPhysics::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    // Refusing here keeps Box2D from making the contact, so there is neither a push nor a call.
    // Triggers do not come this way, as they have no fixtures.
    if (a && b && !PhysicsRules::LayersCollide(a->entity().layer(), b->entity().layer())) return false;
    return b2ContactFilter::ShouldCollide(fa, fb);
}

// --- Queries ----------------------------------------------------------------------------------------------

RaycastHit2D Box2DPhysics::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                                   bool hitTriggers) {
    // Takes in moves that code made since the last step, so the ray meets things where they are
    // now.
    Sync();
    RaycastHit2D hit;
    Vector2 dir = direction.Normalized();
    if (dir.SqrMagnitude() == 0 || distance <= 0) return hit;
    struct Cast {
        const Box2DPhysics* physics;
        const b2DynamicTree* tree;
        LayerMask mask;
        bool triggers;
        RaycastHit2D* hit;
        float RayCastCallback(const b2RayCastInput& in, int32 proxyId) {
            const Piece& p = physics->pieces_[PieceSlot(tree->GetUserData(proxyId))];
            // Returning maxFraction leaves the ray as long as it was and passes the piece over.
            // Returning the fraction of a hit, as below, cuts the ray there, so a later hit can
            // only replace it by being no farther away.
            if (!PhysicsRules::QuerySees(*p.collider, p.trigger, mask, triggers)) return in.maxFraction;
            b2RayCastOutput out;
            if (!p.shape().RayCast(&out, in, p.at, 0)) return in.maxFraction;
            hit->collider = p.collider;
            hit->point = V2(in.p1 + out.fraction * (in.p2 - in.p1));
            hit->normal = V2(out.normal);
            hit->fraction = out.fraction;
            return out.fraction;
        }
    } cast{this, nullptr, mask, hitTriggers, &hit};
    b2RayCastInput input;
    input.p1 = B2(origin);
    input.p2 = B2(origin + dir * distance);
    input.maxFraction = 1;
    // Layer by layer, each tree cut short at the nearest hit so far.
    for (int t = 0; t < 32; ++t) {
        // Tree 32 has no place in this loop, so a query does not find pieces in it.
        if (treeSizes_[size_t(t)] == 0 || !mask.Contains(t)) continue;
        cast.tree = &trees_[size_t(t)];
        if (hit.collider) input.maxFraction = hit.fraction;
        trees_[size_t(t)].RayCast(&cast, input);
    }
    // The fraction runs over the whole ray: 0.25 of a distance of 8 is 2.
    if (hit.collider) hit.distance = hit.fraction * distance;
    return hit;
}

// Shared by the circle and point queries: the trees offer pieces whose boxes meet the given box,
// touches decides on the exact shape, and a collider with several matching pieces is listed once.
template <class Touches>
std::vector<Collider2D*> Box2DPhysics::Overlap(b2AABB box, LayerMask mask, bool hitTriggers, bool firstOnly,
                                               const Touches& touches) {
    Sync();
    // In registration order, so the same run finds the same first collider.
    std::vector<std::pair<uint64_t, Collider2D*>> hits;
    struct Query {
        const Box2DPhysics* physics;
        const b2DynamicTree* tree;
        LayerMask mask;
        bool triggers;
        const Touches* touches;
        std::vector<std::pair<uint64_t, Collider2D*>>* hits;
        bool QueryCallback(int32 proxyId) {
            const Piece& p = physics->pieces_[PieceSlot(tree->GetUserData(proxyId))];
            if (!PhysicsRules::QuerySees(*p.collider, p.trigger, mask, triggers) || !(*touches)(p))
                return true;
            if (std::none_of(hits->begin(), hits->end(), [&p](auto& h) { return h.second == p.collider; }))
                hits->emplace_back(p.order, p.collider);
            return true;
        }
    } query{this, nullptr, mask, hitTriggers, &touches, &hits};
    for (int t = 0; t < 32; ++t) {
        if (treeSizes_[size_t(t)] == 0 || !mask.Contains(t)) continue;
        query.tree = &trees_[size_t(t)];
        trees_[size_t(t)].Query(&query, box);
    }
    std::sort(hits.begin(), hits.end());
    // Cut only after sorting, because the first collider the trees come upon need not be the first
    // registered.
    if (firstOnly && hits.size() > 1) hits.resize(1);
    std::vector<Collider2D*> out;
    out.reserve(hits.size());
    for (auto& h : hits)
        out.push_back(h.second);
    return out;
}

std::vector<Collider2D*> Box2DPhysics::OverlapCircle(Vector2 centre, float radius, LayerMask mask,
                                                     bool hitTriggers, bool firstOnly) {
    b2AABB box;
    box.lowerBound = B2(centre - Vector2{radius, radius});
    box.upperBound = B2(centre + Vector2{radius, radius});
    b2CircleShape circle;
    circle.m_p = B2(centre);
    circle.m_radius = radius;
    // The circle is already in world coordinates, so it needs no transform of its own.
    b2Transform identity;
    identity.SetIdentity();
    return Overlap(box, mask, hitTriggers, firstOnly,
                   [&](const Piece& p) { return b2TestOverlap(&circle, 0, &p.shape(), 0, identity, p.at); });
}

std::vector<Collider2D*> Box2DPhysics::OverlapPoint(Vector2 point, LayerMask mask, bool hitTriggers,
                                                    bool firstOnly) {
    b2AABB box;
    // Gives the trees a small box to search; TestPoint then decides on the point itself. For (2,
    // 3) the box reaches from (1.999, 2.999) to (2.001, 3.001).
    box.lowerBound = B2(point - Vector2{0.001f, 0.001f});
    box.upperBound = B2(point + Vector2{0.001f, 0.001f});
    return Overlap(box, mask, hitTriggers, firstOnly,
                   [&](const Piece& p) { return p.shape().TestPoint(p.at, B2(point)); });
}

}  // namespace mh
