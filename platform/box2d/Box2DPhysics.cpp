#include "platform/box2d/Box2DPhysics.h"

#include <algorithm>
#include <cmath>

#include "platform/box2d/ColliderShapes.h"
#include "platform/box2d/PhysicsComponents.h"
#include "platform/runtime/Entity.h"

namespace mh {

namespace {

b2Vec2 B2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V2(b2Vec2 v) {
    return {v.x, v.y};
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// Which Box2DPhysics a world has: only ever one.
struct Installer {
    static Box2DPhysics* Find(World& w) { return dynamic_cast<Box2DPhysics*>(w.physics()); }
};

}  // namespace

// --- The physics world ------------------------------------------------------------------------------------

Box2DPhysics& Box2DPhysics::For(World& world) {
    if (Box2DPhysics* p = Installer::Find(world)) return *p;
    auto physics = std::make_unique<Box2DPhysics>(world);
    Box2DPhysics& ref = *physics;
    world.AdoptPhysics(std::move(physics));
    return ref;
}

Box2DPhysics::Box2DPhysics(World& world) : world_(world), b2world_(b2Vec2(0, -9.81f)) {
    b2world_.SetContactListener(this);
    b2world_.SetContactFilter(this);
}

Box2DPhysics::~Box2DPhysics() {
    // The b2World frees every body and fixture; no calls go back to components from here.
    b2world_.SetContactListener(nullptr);
}

Box2DPhysics::Pair Box2DPhysics::MakePair(Collider2D* a, Collider2D* b) const {
    uint64_t oa = colliders_.at(a).order, ob = colliders_.at(b).order;
    return oa < ob ? Pair{oa, ob, a, b} : Pair{ob, oa, b, a};
}

void Box2DPhysics::AddBody(Rigidbody2D& rb) {
    bodies_[&rb];
    // Colliders below it move onto it at the next sync, unless a nearer body keeps them.
    ForgetAttachedBodies(rb.entity());
}

void Box2DPhysics::RemoveBody(Rigidbody2D& rb) {
    auto it = bodies_.find(&rb);
    if (it == bodies_.end()) return;
    if (b2Body* body = it->second.body) {
        rb.velocity_ = V2(body->GetLinearVelocity());
        for (auto& [c, rec] : colliders_)
            if (rec.body == body) {
                DestroyFixtures(rec);
                rec.dirty = true;
            }
        b2world_.DestroyBody(body);
    }
    bodies_.erase(it);
    ForgetAttachedBodies(rb.entity());
}

void Box2DPhysics::OnReparent(Entity& entity) {
    ForgetAttachedBodies(entity);
}

void Box2DPhysics::ForgetAttachedBodies(const Entity& root) {
    for (auto& [c, rec] : colliders_)
        if (c->transform().IsChildOf(root.transform())) rec.attachedKnown = false;
}

Rigidbody2D* Box2DPhysics::AttachedBody(Collider2D& c, ColliderRecord& rec) {
    if (!rec.attachedKnown) {
        rec.attached = PhysicsRules::FindAttachedRigidbody(c);
        rec.attachedKnown = true;
    }
    return rec.attached;
}

Rigidbody2D* Box2DPhysics::AttachedRigidbody(const Collider2D& c) {
    if (Box2DPhysics* physics = Installer::Find(c.world())) {
        if (auto it = physics->colliders_.find(const_cast<Collider2D*>(&c)); it != physics->colliders_.end())
            return physics->AttachedBody(*it->first, it->second);
    }
    return PhysicsRules::FindAttachedRigidbody(c);
}

void Box2DPhysics::AddCollider(Collider2D& c) {
    ColliderRecord& rec = colliders_[&c];
    rec.dirty = true;
    rec.order = nextOrder_++;
    byOrder_[rec.order] = &c;
}

void Box2DPhysics::RemoveCollider(Collider2D& c) {
    auto it = colliders_.find(&c);
    if (it == colliders_.end()) return;
    DestroyFixtures(it->second);
    if (it->second.ownStatic) b2world_.DestroyBody(it->second.ownStatic);
    byOrder_.erase(it->second.order);
    colliders_.erase(it);
    auto involves = [&c](const Pair& p) { return p.a == &c || p.b == &c; };
    std::erase_if(touching_, [&](const auto& kv) { return involves(kv.first); });
    std::erase_if(triggers_, involves);
    std::erase_if(begun_, involves);
}

void Box2DPhysics::MarkDirty(Collider2D& c) {
    if (auto it = colliders_.find(&c); it != colliders_.end()) it->second.dirty = true;
}

Vector2 Box2DPhysics::Velocity(const Rigidbody2D& rb) const {
    auto it = bodies_.find(const_cast<Rigidbody2D*>(&rb));
    if (it != bodies_.end() && it->second.body) return V2(it->second.body->GetLinearVelocity());
    return rb.velocity_;
}

void Box2DPhysics::SetVelocity(Rigidbody2D& rb, Vector2 v) {
    rb.velocity_ = v;
    auto it = bodies_.find(&rb);
    if (it != bodies_.end() && it->second.body) it->second.body->SetLinearVelocity(B2(v));
}

void Box2DPhysics::MovePosition(Rigidbody2D& rb, Vector2 target) {
    auto it = bodies_.find(&rb);
    if (it == bodies_.end()) return;
    it->second.hasMove = true;
    it->second.moveTarget = target;
}

float Box2DPhysics::Mass(const Rigidbody2D& rb) const {
    auto it = bodies_.find(const_cast<Rigidbody2D*>(&rb));
    if (it != bodies_.end() && it->second.body) return it->second.body->GetMass();
    return rb.mass;
}

void Box2DPhysics::EnsureBody(Rigidbody2D& rb, BodyRecord& rec) {
    Vector2 pos = rb.transform().position().xy();
    float rot = rb.transform().rotation();
    if (!rec.body) {
        b2BodyDef def;
        def.type = rb.bodyType == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                   : rb.bodyType == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                               : b2_staticBody;
        def.position = B2(pos);
        def.angle = rot * math::kDegToRad;
        def.fixedRotation = rb.freezeRotation;
        def.gravityScale = rb.gravityScale;
        def.linearDamping = rb.linearDrag;
        def.linearVelocity = B2(rb.velocity_);
        def.bullet = false;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rec.body = b2world_.CreateBody(&def);
        rec.lastSynced = pos;
        rec.lastRotation = rot;
        return;
    }
    // Code moved the entity since the last step: the body jumps there.
    if (pos != rec.lastSynced || rot != rec.lastRotation) {
        rec.body->SetTransform(B2(pos), rot * math::kDegToRad);
        rec.body->SetAwake(true);
        rec.lastSynced = pos;
        rec.lastRotation = rot;
    }
}

void Box2DPhysics::DestroyFixtures(ColliderRecord& rec) {
    if (rec.body)
        for (b2Fixture* f : rec.fixtures)
            rec.body->DestroyFixture(f);
    rec.fixtures.clear();
    rec.body = nullptr;
    rec.built = false;
}

void Box2DPhysics::BuildFixtures(Collider2D& c, ColliderRecord& rec) {
    DestroyFixtures(rec);
    Rigidbody2D* rb = AttachedBody(c, rec);
    b2Body* body = nullptr;
    if (rb) {
        BodyRecord& br = bodies_[rb];
        EnsureBody(*rb, br);
        body = br.body;
        if (rec.ownStatic) {
            b2world_.DestroyBody(rec.ownStatic);
            rec.ownStatic = nullptr;
        }
    } else {
        Vector2 pos = c.transform().position().xy();
        float rot = c.transform().rotation();
        if (!rec.ownStatic) {
            b2BodyDef def;
            def.type = b2_staticBody;
            rec.ownStatic = b2world_.CreateBody(&def);
        }
        rec.ownStatic->SetTransform(B2(pos), rot * math::kDegToRad);
        body = rec.ownStatic;
    }
    rec.rigidbody = rb;
    rec.body = body;
    rec.lastSynced = c.transform().position().xy();
    rec.lastRotation = c.transform().rotation();
    rec.lastScale = c.transform().lossyScale();
    if (rb) {
        rec.relativePosition = rb->transform().InverseTransformPoint(c.transform().position()).xy();
        rec.relativeRotation = c.transform().rotation() - rb->transform().rotation();
    }

    const b2Transform& xf = body->GetTransform();
    auto toBody = [&](Vector2 world) { return b2MulT(xf, B2(world)); };
    b2FixtureDef def;
    def.isSensor = c.isTrigger;
    def.density = c.density;
    def.friction = c.friction;
    def.restitution = c.bounciness;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    WorldShape w = ShapeInWorld(c);
    if (w.circle) {
        b2CircleShape circle;
        circle.m_p = toBody(w.centre);
        circle.m_radius = std::max(w.radius, 0.001f);
        def.shape = &circle;
        rec.fixtures.push_back(body->CreateFixture(&def));
    } else {
        for (auto& piece : w.pieces) {
            std::vector<b2Vec2> pts;
            for (Vector2 p : piece)
                pts.push_back(toBody(p));
            if (std::fabs(SignedArea(piece)) < 1e-6f) continue;
            b2PolygonShape poly;
            poly.Set(pts.data(), int(pts.size()));
            def.shape = &poly;
            rec.fixtures.push_back(body->CreateFixture(&def));
        }
    }
    if (rb && rb->bodyType == RigidbodyType2D::Dynamic) {
        // The authored mass wins over what the shapes would give.
        b2MassData md;
        body->GetMassData(&md);
        md.mass = std::max(rb->mass, 0.0001f);
        body->SetMassData(&md);
    }
    rec.dirty = false;
    rec.built = true;
}

void Box2DPhysics::Sync() {
    for (auto& [rb, rec] : bodies_)
        EnsureBody(*rb, rec);
    for (auto& [order, c] : byOrder_) {
        ColliderRecord& rec = colliders_[c];
        Rigidbody2D* rb = AttachedBody(*c, rec);
        const Transform& t = c->transform();
        Vector2 pos = t.position().xy();
        float rot = t.rotation();
        bool rebuild = rec.dirty || !rec.built || rb != rec.rigidbody || t.lossyScale() != rec.lastScale;
        if (!rb) {
            if (!rebuild && (pos != rec.lastSynced || rot != rec.lastRotation)) {
                // A static collider that was moved: move its body, keep its fixtures.
                rec.ownStatic->SetTransform(B2(pos), rot * math::kDegToRad);
                rec.lastSynced = pos;
                rec.lastRotation = rot;
            }
        } else if (&rb->entity() != &c->entity() && !rebuild) {
            // A collider on a child (a weapon turning with the aim) is rebuilt when it moves on its body.
            Vector2 rel = rb->transform().InverseTransformPoint(t.position()).xy();
            float relRot = rot - rb->transform().rotation();
            rebuild = rel != rec.relativePosition || relRot != rec.relativeRotation;
        }
        if (rebuild) BuildFixtures(*c, rec);
    }
}

void Box2DPhysics::Step(float dt) {
    Sync();
    std::vector<std::pair<b2Body*, b2Vec2>> restore;
    for (auto& [rb, rec] : bodies_) {
        if (!rec.hasMove || !rec.body || dt <= 0) continue;
        restore.emplace_back(rec.body, rec.body->GetLinearVelocity());
        rec.body->SetLinearVelocity(B2((rec.moveTarget - V2(rec.body->GetPosition())) / dt));
        rec.body->SetAwake(true);
        rec.hasMove = false;
    }
    begun_.clear();
    b2world_.Step(dt, 8, 3);
    for (auto& [body, v] : restore)
        body->SetLinearVelocity(v);
    for (auto& [rb, rec] : bodies_) {
        if (!rec.body || rec.body->GetType() == b2_staticBody) continue;
        Vector2 p = V2(rec.body->GetPosition());
        Vector3 old = rb->transform().position();
        rb->transform().SetPosition({p.x, p.y, old.z});
        if (!rb->freezeRotation) rb->transform().SetRotation(rec.body->GetAngle() * math::kRadToDeg);
        rec.lastSynced = p;
        rec.lastRotation = rb->transform().rotation();
    }
    std::set<Pair> before;
    before.swap(triggers_);
    FindTriggers(triggers_);
    Dispatch(before);
}

void Box2DPhysics::FindTriggers(std::set<Pair>& out) {
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*>* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            found->push_back(f);
            return true;
        }
    } query;
    query.found = &candidates_;
    for (auto& [order, c] : byOrder_) {
        if (!c->isTrigger) continue;
        ColliderRecord& rec = colliders_[c];
        for (b2Fixture* f : rec.fixtures) {
            candidates_.clear();
            if (rec.rigidbody) {
                b2world_.QueryAABB(&query, f->GetAABB(0));
            } else {
                // A trigger without a body meets only colliders on bodies, which are few beside the walls
                // and floors the broad phase would list. The box is widened as far as the broad phase's, so
                // the overlap test below sees every fixture the broad phase would have handed it.
                b2AABB box = f->GetAABB(0);
                const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
                box.lowerBound -= margin;
                box.upperBound += margin;
                for (auto& [rb, body] : bodies_) {
                    if (!body.body) continue;
                    for (b2Fixture* g = body.body->GetFixtureList(); g; g = g->GetNext())
                        if (b2TestOverlap(box, g->GetAABB(0))) candidates_.push_back(g);
                }
            }
            for (b2Fixture* g : candidates_) {
                Collider2D* other = ColliderOf(g);
                if (other == c || !IsLive(other)) continue;
                const ColliderRecord& orec = colliders_[other];
                if (!PhysicsRules::MayTrigger(*c, rec.rigidbody, *other, orec.rigidbody)) continue;
                if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, f->GetBody()->GetTransform(),
                                   g->GetBody()->GetTransform()))
                    continue;
                out.insert(MakePair(c, other));
            }
        }
    }
}

void Box2DPhysics::SendTrigger(Collider2D& self, Collider2D& other, bool enter) {
    Entity& e = self.entity();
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

void Box2DPhysics::Dispatch(const std::set<Pair>& triggersBefore) {
    // Copies: handlers may switch colliders off, which edits the live sets.
    std::vector<std::pair<Pair, bool>> triggerCalls;
    for (const Pair& p : triggers_)
        triggerCalls.emplace_back(p, !triggersBefore.count(p));
    std::vector<std::pair<Pair, ContactInfo>> stays;
    std::set<Pair> begunSet(begun_.begin(), begun_.end());
    for (auto& [p, info] : touching_)
        if (!begunSet.count(p)) stays.emplace_back(p, info);
    std::vector<std::pair<Pair, ContactInfo>> enters;
    for (const Pair& p : begun_)
        if (auto it = touching_.find(p); it != touching_.end()) enters.emplace_back(p, it->second);

    for (auto& [p, enter] : triggerCalls) {
        if (IsLive(p.a) && IsLive(p.b)) SendTrigger(*p.a, *p.b, enter);
        if (IsLive(p.a) && IsLive(p.b)) SendTrigger(*p.b, *p.a, enter);
    }
    for (auto& [p, info] : enters) {
        ContactInfo flipped{info.point, -info.normal};
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.a, *p.b, flipped, true);
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.b, *p.a, info, true);
    }
    for (auto& [p, info] : stays) {
        ContactInfo flipped{info.point, -info.normal};
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.a, *p.b, flipped, false);
        if (IsLive(p.a) && IsLive(p.b)) SendCollision(*p.b, *p.a, info, false);
    }
}

void Box2DPhysics::BeginContact(b2Contact* contact) {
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
    if (touching_.emplace(p, info).second) begun_.push_back(p);
}

void Box2DPhysics::EndContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!IsLive(a) || !IsLive(b)) return;
    // Two colliders may touch through several fixtures; the pair ends when the last contact does.
    for (b2ContactEdge* edge = contact->GetFixtureA()->GetBody()->GetContactList(); edge; edge = edge->next) {
        b2Contact* other = edge->contact;
        if (other == contact || !other->IsTouching()) continue;
        Collider2D* x = ColliderOf(other->GetFixtureA());
        Collider2D* y = ColliderOf(other->GetFixtureB());
        if ((x == a && y == b) || (x == b && y == a)) return;
    }
    touching_.erase(MakePair(a, b));
}

bool Box2DPhysics::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    // Triggers are found by overlap tests after the step, not by Box2D contacts.
    if (fa->IsSensor() || fb->IsSensor()) return false;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (a && b && !PhysicsRules::LayersCollide(a->entity().layer(), b->entity().layer())) return false;
    return b2ContactFilter::ShouldCollide(fa, fb);
}

RaycastHit2D Box2DPhysics::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                                   bool hitTriggers) {
    Sync();
    RaycastHit2D hit;
    Vector2 dir = direction.Normalized();
    if (dir.SqrMagnitude() == 0 || distance <= 0) return hit;
    struct Callback : b2RayCastCallback {
        LayerMask mask;
        bool triggers;
        RaycastHit2D* hit;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !PhysicsRules::QuerySees(*c, f->IsSensor(), mask, triggers)) return -1;
            hit->collider = c;
            hit->point = V2(point);
            hit->normal = V2(normal);
            hit->fraction = fraction;
            return fraction;
        }
    } cb;
    cb.mask = mask;
    cb.triggers = hitTriggers;
    cb.hit = &hit;
    Vector2 end = origin + dir * distance;
    b2world_.RayCast(&cb, B2(origin), B2(end));
    if (hit.collider) hit.distance = hit.fraction * distance;
    return hit;
}

std::vector<Collider2D*> Box2DPhysics::Overlap(b2AABB box, LayerMask mask, bool hitTriggers, bool firstOnly,
                                               const std::function<bool(b2Fixture*)>& touches) {
    Sync();
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    } q;
    b2world_.QueryAABB(&q, box);
    // In registration order, so the same run finds the same first collider.
    std::vector<std::pair<uint64_t, Collider2D*>> hits;
    for (b2Fixture* f : q.found) {
        Collider2D* c = ColliderOf(f);
        if (!IsLive(c) || !PhysicsRules::QuerySees(*c, f->IsSensor(), mask, hitTriggers)) continue;
        if (!touches(f)) continue;
        if (std::none_of(hits.begin(), hits.end(), [c](auto& h) { return h.second == c; }))
            hits.emplace_back(colliders_[c].order, c);
    }
    std::sort(hits.begin(), hits.end());
    if (firstOnly && hits.size() > 1) hits.resize(1);
    std::vector<Collider2D*> out;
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
    b2Transform identity;
    identity.SetIdentity();
    return Overlap(box, mask, hitTriggers, firstOnly, [&](b2Fixture* f) {
        return b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform());
    });
}

std::vector<Collider2D*> Box2DPhysics::OverlapPoint(Vector2 point, LayerMask mask, bool hitTriggers,
                                                    bool firstOnly) {
    b2AABB box;
    box.lowerBound = B2(point - Vector2{0.001f, 0.001f});
    box.upperBound = B2(point + Vector2{0.001f, 0.001f});
    return Overlap(box, mask, hitTriggers, firstOnly, [&](b2Fixture* f) { return f->TestPoint(B2(point)); });
}

}  // namespace mh
