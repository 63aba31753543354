#pragma once
// The follow-camera rig: moves its entity (a camera, or a parent of one) after a target, smoothed by a
// damping time. The target is an entity; when that entity carries a CameraTargetGroup the rig follows the
// group's weighted average instead, so the main camera frames a weighted group of targets and a minimap
// camera simply follows the player. The rig keeps its own z and moves in LateUpdate, after the frame's
// movement. It jumps straight to the target on its first frame with one, then eases after it.
//
// Damping is the time in which the rig closes 99% of the distance to a target that stands still; 0 keeps
// it exactly on the target. The easing is the same whatever the frame rate.
//
//   { "type": "CameraFollow", "fields": { "follow": "TargetGroup", "damping": 0.5, "offset": [0, 0] } }

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class Camera;
class CameraTargetGroup;

class CameraFollow : public Component {
public:
    float damping = 1;
    // Added to the target's position (x and y).
    Vector2 offset;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void LateUpdate() override;

    // Changes the target at run time; the rig eases over to the new one. Null stops following.
    void Follow(Entity* target);
    Entity* follow() const { return follow_.Get(); }
    bool HasTarget() const { return follow_.Get() != nullptr; }
    // Where the rig is heading: the target's (or its group's) position plus the offset, at the rig's z.
    Vector3 TargetPosition() const;
    // Puts the rig on its target now, without easing.
    void SnapToTarget();
    // Moves the rig by dt seconds of easing: the work of one LateUpdate.
    void Advance(float dt);

private:
    Weak<Entity> follow_;
    bool snapPending_ = true;
};

// Sets a camera to show the whole rectangle (plus padding world units on every side), centred on it: the
// overview map's camera framing the dungeon. The camera's z stays.
void FrameBounds(Camera& camera, Rect bounds, float padding = 0);

}  // namespace mh
