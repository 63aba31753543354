#include "platform/box2d/Box2DPhysics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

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
    static std::array<uint32_t, 32> m{};
    return m;
}

b2Vec2 B2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V2(b2Vec2 v) {
    return {v.x, v.y};
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// --- Shapes in world space, for building fixtures and for queries without the simulation -----------------

struct WorldShape {
    bool circle = false;
    Vector2 centre{};
    float radius = 0;
    std::vector<std::vector<Vector2>> pieces;  // convex, counter-clockwise, at most 8 points each
};

float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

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
            if (Cross(a, b, c) <= 1e-7f) continue;
            bool empty = true;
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

WorldShape ShapeInWorld(const Collider2D& c) {
    WorldShape w;
    const Transform& t = c.transform();
    Vector3 scale = t.lossyScale();
    switch (c.shape()) {
        case Collider2D::Shape::Circle: {
            auto& circle = static_cast<const CircleCollider2D&>(c);
            w.circle = true;
            w.centre = t.TransformPoint(Vector3(c.offset)).xy();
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
    float t = len2 > 0 ? std::clamp(Vector2::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return a + ab * t;
}

bool InsideConvex(const std::vector<Vector2>& piece, Vector2 p) {
    for (size_t i = 0; i < piece.size(); ++i)
        if (Cross(piece[i], piece[(i + 1) % piece.size()], p) < 0) return false;
    return true;
}

// Which Box2DPhysics a world has: only ever one.
struct Installer {
    static Box2DPhysics* Find(World& w) { return dynamic_cast<Box2DPhysics*>(w.physics()); }
};

}  // namespace

// --- LayerMask --------------------------------------------------------------------------------------------

LayerMask LayerMask::Of(std::initializer_list<int> layers) {
    LayerMask m{0};
    for (int l : layers)
        if (l >= 0 && l < 32) m.bits |= 1u << l;
    return m;
}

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
    if (isActiveAndEnabled()) Box2DPhysics::For(world()).MarkDirty(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (const Entity* e = &entity(); e; e = e->parent())
        for (auto& c : e->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Rect Collider2D::bounds() const {
    WorldShape w = ShapeInWorld(*this);
    if (w.circle) return {w.centre.x - w.radius, w.centre.y - w.radius, 2 * w.radius, 2 * w.radius};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto& piece : w.pieces)
        for (Vector2 p : piece) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    if (minX > maxX) {
        Vector2 c = transform().position().xy();
        return {c.x, c.y, 0, 0};
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    WorldShape w = ShapeInWorld(*this);
    if (w.circle) return (p - w.centre).SqrMagnitude() <= w.radius * w.radius;
    return std::any_of(w.pieces.begin(), w.pieces.end(), [&](auto& piece) { return InsideConvex(piece, p); });
}

Vector2 Collider2D::ClosestPoint(Vector2 p) const {
    WorldShape w = ShapeInWorld(*this);
    if (w.circle) {
        Vector2 d = p - w.centre;
        float m = d.Magnitude();
        return m <= w.radius ? p : w.centre + d / m * w.radius;
    }
    Vector2 best = p;
    float bestDist = 1e30f;
    for (auto& piece : w.pieces) {
        if (InsideConvex(piece, p)) return p;
        for (size_t i = 0; i < piece.size(); ++i) {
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
    Box2DPhysics::SetLayersCollide(a, b, !ignore);
}
bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    return !Box2DPhysics::LayersCollide(a, b);
}

bool Physics2D::LoadLayerMatrix(std::string_view assetPath) {
    std::string text, error;
    if (!Assets::ReadText(assetPath, text, error)) {
        Log::Error(std::string(assetPath) + ": " + error);
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_array() ||
        j["layers"].size() > 32) {
        Log::Error(std::string(assetPath) +
                   ": expected { \"layers\": [up to 32 names], \"ignore\": [[a, b], ...] }");
        return false;
    }
    for (size_t i = 0; i < j["layers"].size(); ++i) {
        if (!j["layers"][i].is_string()) {
            Log::Error(std::string(assetPath) + ": layers[" + std::to_string(i) + "]: expected a name");
            return false;
        }
        Layers::SetName(int(i), j["layers"][i].get<std::string>());
    }
    IgnoreMatrix().fill(0);
    if (j.contains("ignore")) {
        const auto& ignore = j["ignore"];
        for (size_t i = 0; ignore.is_array() && i < ignore.size(); ++i) {
            const auto& pair = ignore[i];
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
            Box2DPhysics::SetLayersCollide(a, b, false);
        }
    }
    return true;
}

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

bool Box2DPhysics::LayersCollide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !((IgnoreMatrix()[size_t(a)] >> b) & 1u);
}

void Box2DPhysics::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& m = IgnoreMatrix();
    if (collide) {
        m[size_t(a)] &= ~(1u << b);
        m[size_t(b)] &= ~(1u << a);
    } else {
        m[size_t(a)] |= 1u << b;
        m[size_t(b)] |= 1u << a;
    }
}

Box2DPhysics::Pair Box2DPhysics::MakePair(Collider2D* a, Collider2D* b) const {
    uint64_t oa = colliders_.at(a).order, ob = colliders_.at(b).order;
    return oa < ob ? Pair{oa, ob, a, b} : Pair{ob, oa, b, a};
}

void Box2DPhysics::AddBody(Rigidbody2D& rb) {
    bodies_[&rb];
    // Colliders below it move onto it at the next sync.
    for (auto& [c, rec] : colliders_)
        rec.dirty = true;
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
    Rigidbody2D* rb = c.attachedRigidbody();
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
        Rigidbody2D* rb = c->attachedRigidbody();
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
    std::set<Pair> before = triggers_;
    triggers_.clear();
    FindTriggers(triggers_);
    Dispatch(before);
}

void Box2DPhysics::FindTriggers(std::set<Pair>& out) {
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    };
    for (auto& [order, c] : byOrder_) {
        if (!c->isTrigger) continue;
        ColliderRecord& rec = colliders_[c];
        for (b2Fixture* f : rec.fixtures) {
            Query q;
            b2world_.QueryAABB(&q, f->GetAABB(0));
            for (b2Fixture* g : q.found) {
                Collider2D* other = ColliderOf(g);
                if (other == c || !IsLive(other)) continue;
                const ColliderRecord& orec = colliders_[other];
                if (!rec.rigidbody && !orec.rigidbody) continue;
                if (rec.rigidbody && rec.rigidbody == orec.rigidbody) continue;
                if (!LayersCollide(c->entity().layer(), other->entity().layer())) continue;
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
    if (a && b && !LayersCollide(a->entity().layer(), b->entity().layer())) return false;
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
            if (!c || !mask.Contains(c->entity().layer()) || (f->IsSensor() && !triggers)) return -1;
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
        if (!IsLive(c) || !mask.Contains(c->entity().layer()) || (f->IsSensor() && !hitTriggers)) continue;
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
