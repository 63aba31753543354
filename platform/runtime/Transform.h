#pragma once
// Position, rotation about z and scale of an entity, relative to its parent; the world values are
// composed through the parent chain when asked for. Every entity has exactly one, reached through
// Entity::transform() or Component::transform().

#include <string_view>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh {

class Entity;

class Transform {
public:
    explicit Transform(Entity& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Entity& entity() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    // Degrees counter-clockwise about z.
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) { localRotation_ = degrees; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(Vector3 worldPosition);
    float rotation() const;
    void SetRotation(float worldDegrees);
    // The product of the scales up the parent chain (exact unless a parent is rotated and scaled unevenly).
    Vector3 lossyScale() const;

    // Local point of this transform to the world, and back.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t index) const { return *children_[index]; }
    const std::vector<Transform*>& children() const { return children_; }
    // The descendant at a '/'-separated path of child names ("Body/Weapon"); null if none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();

private:
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1;  // column-major 2x2: x' = a*x + c*y, y' = b*x + d*y
        float tx = 0, ty = 0, tz = 0;
        Vector3 Apply(Vector3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
        Affine Then(const Affine& child) const;  // this * child
        Affine Inverse() const;
    };
    Affine LocalMatrix() const;
    Affine WorldMatrix() const;

    friend class Entity;
    friend class World;
    friend class DetachedTree;
    Entity& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    float localRotation_ = 0;
    Vector3 localScale_{1, 1, 1};
};

}  // namespace mh
