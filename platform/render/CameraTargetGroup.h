#pragma once
// A weighted group of entities for a follow camera to frame. Its position is the weighted average of its
// members' world positions; members that are gone, switched off or of weight 0 or less do not count. The
// game sets and changes the member list at run time (the camera target of the player sets two).
//
//   { "type": "CameraTargetGroup", "fields": { "targets": [ { "target": "Player", "weight": 1, "radius": 2.5
//   } ] } }

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

struct CameraTargetGroupMember {
    Weak<Entity> target;
    float weight = 1;
    float radius = 1;

    void Fields(FieldVisitor& v);
};

class CameraTargetGroup : public Component {
public:
    std::vector<CameraTargetGroupMember> targets;

    void Fields(FieldVisitor& v) override;

    // Adds the entity, or updates its weight and radius if it is a member already.
    void AddMember(Entity* entity, float weight, float radius);
    void RemoveMember(Entity* entity);
    // Index of the entity among targets, -1 if it is not one.
    int FindMember(const Entity* entity) const;

    // True when at least one member counts.
    bool HasMembers() const;
    // The weighted average of the counting members' positions; the group's own position without any.
    Vector3 Position() const;
    // Radius around Position() that holds every counting member's own radius.
    float BoundingRadius() const;
};

}  // namespace mh
