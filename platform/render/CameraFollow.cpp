/*
 * Moves an entity after a target, easing towards it or jumping onto it. Each LateUpdate passes the
 * frame time to Advance, which takes the goal from TargetPosition and either snaps or closes part
 * of the gap. snapPending_ links the calls: enabling sets it and a completed snap clears it.
 * FrameBounds stands apart and fits a camera to a rectangle once.
 */
#include "platform/render/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/CameraTargetGroup.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"

namespace mh {

void CameraFollow::Fields(FieldVisitor& v) {
    Entity* target = follow_.Get();
    v("follow", target);
    follow_ = target;
    v("damping", damping);
    v("offset", offset);
    if (damping < 0) v.ReportError("damping", "must be 0 or more");
}

void CameraFollow::OnEnable() {
    snapPending_ = true;
}

void CameraFollow::LateUpdate() {
    Advance(Time::DeltaTime());
}

void CameraFollow::Follow(Entity* target) {
    // snapPending_ is left alone, so a rig that has already snapped eases to the new target.
    follow_ = target;
}

Vector3 CameraFollow::TargetPosition() const {
    Vector3 here = transform().position();
    Entity* target = follow_.Get();
    if (!target) return here;
    // Looked up at each call, so a group added to or removed from the target counts at once.
    const CameraTargetGroup* group = target->GetComponent<CameraTargetGroup>();
    Vector3 p = group ? group->Position() : target->transform().position();
    return {p.x + offset.x, p.y + offset.y, here.z};
}

void CameraFollow::SnapToTarget() {
    // Returning before the flag is cleared keeps the jump waiting until there is a target.
    if (!HasTarget()) return;
    transform().SetPosition(TargetPosition());
    snapPending_ = false;
}

void CameraFollow::Advance(float dt) {
    if (!HasTarget()) return;
    // Handling zero damping here also keeps it out of the division below.
    if (snapPending_ || damping <= 0) {
        SnapToTarget();
        return;
    }
    // The share of the gap left after dt: 1% after `damping` seconds, compounding the same at any frame rate.
    float left = std::pow(0.01f, std::max(dt, 0.f) / damping);
    Vector3 here = transform().position();
    Vector3 target = TargetPosition();
    // With damping 0.5 and dt 0.25, `left` is 0.01^0.5 = 0.1, so a gap of 10 shrinks to 1.
    transform().SetPosition(target + (here - target) * left);
}

void FrameBounds(Camera& camera, Rect bounds, float padding) {
    Vector3 here = camera.transform().position();
    camera.transform().SetPosition({bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f, here.z});
    float halfHeight = bounds.height * 0.5f + padding;
    float halfWidth = bounds.width * 0.5f + padding;
    float aspect = camera.aspect();
    // The larger need wins: 40 × 20 bounds with padding 2 need half sizes of 22 and 12, and at
    // aspect 2 the width asks for 11, so the size is 12.
    camera.orthographicSize = std::max(halfHeight, aspect > 0 ? halfWidth / aspect : halfWidth);
}

}  // namespace mh
