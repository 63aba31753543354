/*
 * Keeps a list of weighted targets and computes their average position and a radius around it.
 * Counting decides which members take part, and HasMembers, Position and BoundingRadius all ask
 * it, so they agree on the same set. Results are computed afresh at each call and follow moving
 * targets.
 */
#include "platform/render/CameraTargetGroup.h"

#include <algorithm>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

namespace {
// Gives the member's entity if it still exists, is active and has a weight above 0, otherwise
// null.
const Entity* Counting(const CameraTargetGroupMember& m) {
    const Entity* e = m.target.Get();
    return e && e->activeInHierarchy() && m.weight > 0 ? e : nullptr;
}
}  // namespace

void CameraTargetGroupMember::Fields(FieldVisitor& v) {
    Entity* e = target.Get();
    v("target", e);
    target = e;
    v("weight", weight);
    v("radius", radius);
}

void CameraTargetGroup::Fields(FieldVisitor& v) {
    v("targets", targets);
}

int CameraTargetGroup::FindMember(const Entity* entity) const {
    // The null test keeps a null argument from matching members whose target is gone.
    for (size_t i = 0; i < targets.size(); ++i)
        if (entity && targets[i].target.Get() == entity) return int(i);
    return -1;
}

void CameraTargetGroup::AddMember(Entity* entity, float weight, float radius) {
    if (!entity) return;
    // Adding an entity again updates its entry, so it does not weigh in twice.
    if (int i = FindMember(entity); i >= 0) {
        targets[size_t(i)].weight = weight;
        targets[size_t(i)].radius = radius;
        return;
    }
    targets.push_back({entity, weight, radius});
}

void CameraTargetGroup::RemoveMember(Entity* entity) {
    if (int i = FindMember(entity); i >= 0) targets.erase(targets.begin() + i);
}

bool CameraTargetGroup::HasMembers() const {
    return std::any_of(targets.begin(), targets.end(), [](auto& m) { return Counting(m) != nullptr; });
}

Vector3 CameraTargetGroup::Position() const {
    Vector3 sum;
    float total = 0;
    for (const CameraTargetGroupMember& m : targets)
        if (const Entity* e = Counting(m)) {
            sum += e->transform().position() * m.weight;
            total += m.weight;
        }
    // Weight 1 at x 0 and weight 3 at x 10 give 30 / 4 = 7.5. With no counting member the group's
    // own position stands in, which avoids dividing by zero.
    return total > 0 ? sum / total : transform().position();
}

float CameraTargetGroup::BoundingRadius() const {
    Vector3 centre = Position();
    float r = 0;
    for (const CameraTargetGroupMember& m : targets)
        if (const Entity* e = Counting(m))
            r = std::max(r, Vector3::Distance(centre, e->transform().position()) + m.radius);
    // The farthest reach of a member's circle from the average, or 0 when none counts.
    return r;
}

}  // namespace mh
