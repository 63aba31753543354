/*
 * Composes local position, rotation and scale into 2D affine matrices and walks the parent chain
 * on each world query. No result is cached, so a parent's change shows in the next query below it.
 * World setters go the other way and store a local value relative to the parent. SetParent relinks
 * the tree and keeps the World's records in step.
 */
#include "platform/runtime/Transform.h"

#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {

// The result applies m first, then this. If this scales by 2 and moves x by 10, m's tx of 3
// becomes 2 * 3 + 10 = 16. z offsets only add.
Transform::Affine Transform::Affine::Then(const Affine& m) const {
    Affine r;
    r.a = a * m.a + c * m.b;
    r.b = b * m.a + d * m.b;
    r.c = a * m.c + c * m.d;
    r.d = b * m.c + d * m.d;
    r.tx = a * m.tx + c * m.ty + tx;
    r.ty = b * m.tx + d * m.ty + ty;
    r.tz = tz + m.tz;
    return r;
}

Transform::Affine Transform::Affine::Inverse() const {
    Affine r;
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) det = det < 0 ? -1e-12f : 1e-12f;  // a zero scale: keep it finite
    float inv = 1.f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Uses the inverted 2x2 part, so r.a to r.d must be set first.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

Transform::Affine Transform::LocalMatrix() const {
    float rad = localRotation_ * math::kDegToRad;
    float cs = std::cos(rad), sn = std::sin(rad);
    Affine m;
    // Scale acts before rotation: at 90 degrees with x scale 2, local (1, 0) lands on about (0,
    // 2).
    m.a = cs * localScale_.x;
    m.b = sn * localScale_.x;
    m.c = -sn * localScale_.y;
    m.d = cs * localScale_.y;
    m.tx = localPosition_.x;
    m.ty = localPosition_.y;
    m.tz = localPosition_.z;
    return m;
}

Transform::Affine Transform::WorldMatrix() const {
    Affine m = LocalMatrix();
    for (const Transform* p = parent_; p; p = p->parent_)
        m = p->LocalMatrix().Then(m);
    return m;
}

Vector3 Transform::position() const {
    // localPosition_ is in the parent's space, so the parent's matrix applies, not this
    // transform's own.
    if (!parent_) return localPosition_;
    return parent_->WorldMatrix().Apply(localPosition_);
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->WorldMatrix().Inverse().Apply(p) : p;
}

float Transform::rotation() const {
    float r = localRotation_;
    // Plain sum of angles, not wrapped: 270 under 180 gives 450.
    for (const Transform* p = parent_; p; p = p->parent_)
        r += p->localRotation_;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    localRotation_ = worldDegrees - (parent_ ? parent_->rotation() : 0.f);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_)
        s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return WorldMatrix().Apply(local);
}
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return WorldMatrix().Inverse().Apply(world);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a loop
    // Taken before the relink, while the chain still runs through the old parent.
    Vector3 worldPos = position();
    float worldRot = rotation();
    Vector3 worldScale = lossyScale();
    // Must precede the relink: the hook marks the old ancestors changed by walking up from this
    // entity.
    owner_.world().ReparentHook(owner_, parent_ ? &parent_->owner_ : nullptr,
                                newParent ? &newParent->owner_ : nullptr);
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3{1, 1, 1};
        // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0
        // instead of a division by zero.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    owner_.UpdateActiveInHierarchyFromParent();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Extra slashes are skipped, and an empty path returns this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // The first child with a matching name wins; a later namesake isn't tried if the rest of
        // the path fails.
        for (Transform* c : t->children_)
            if (c->owner_.name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this, so a transform counts as its own child.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

}  // namespace mh
