#pragma once
// A trail behind a moving entity: the entity's world positions, recorded as it moves, each fading out
// after `time` seconds. The component keeps the points; the renderer draws a strip through them (oldest
// first) and on to the entity's current position, `startWidth` wide and `startColor` at the entity,
// narrowing to `endWidth` and `endColor` at points `time` old.
//
// A point is added when the entity has moved at least `minVertexDistance` from the newest point, and only
// while `emitting`; points age in scaled game time (LateUpdate, after the frame's movement). Switching the
// entity on starts an empty trail, so a pooled shot reused somewhere else does not draw a streak back to
// where it was last.

#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Material;

struct TrailPoint {
    Vector3 position;
    float age = 0;  // seconds
};

class TrailRenderer : public Component {
public:
    float time = 5;  // lifetime of a point, seconds
    float startWidth = 1;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor = Color::White();
    const Material* material = nullptr;
    float minVertexDistance = 0.1f;
    bool emitting = true;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void LateUpdate() override;

    // Forgets every point.
    void Clear() { points_.clear(); }
    // Oldest first.
    const std::vector<TrailPoint>& points() const { return points_; }
    size_t positionCount() const { return points_.size(); }
    // Width and colour of the trail at a point of the given age (0 = at the entity).
    float WidthAt(float age) const;
    Color ColorAt(float age) const;

    // Ages the points by dt seconds and records the entity's position: the work of one LateUpdate.
    void Advance(float dt);

private:
    std::vector<TrailPoint> points_;
};

}  // namespace mh
