/*
 * Ages and expires a trail's points once per LateUpdate, then records the entity's position, and
 * blends width and colour by a point's age.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/render/Material.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"

namespace mh {

void TrailRenderer::Fields(FieldVisitor& v) {
    v("time", time);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
    v("material", material);
    v("minVertexDistance", minVertexDistance);
    v("emitting", emitting);
    v("sortingLayerName", sortingLayerName);
    v("sortingOrder", sortingOrder);
    if (time < 0) v.ReportError("time", "must be 0 or more");
    if (minVertexDistance < 0) v.ReportError("minVertexDistance", "must be 0 or more");
}

void TrailRenderer::OnEnable() {
    points_.clear();
}

void TrailRenderer::LateUpdate() {
    Advance(Time::DeltaTime());
}

void TrailRenderer::Advance(float dt) {
    for (TrailPoint& p : points_)
        p.age += dt;
    // Points are oldest first, so the expired ones are a prefix.
    auto firstAlive =
        std::find_if(points_.begin(), points_.end(), [this](const TrailPoint& p) { return p.age < time; });
    // A point exactly `time` old goes too; when none is younger, find_if gives end() and the whole
    // trail is erased.
    points_.erase(points_.begin(), firstAlive);

    // Comes after the ageing, so a trail that stops emitting still fades out.
    if (!emitting) return;
    Vector3 here = transform().position();
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, 0});
}

float TrailRenderer::WidthAt(float age) const {
    // With time 5 and widths 1 to 0, a point 2.5 seconds old is 0.5 wide. A zero time takes the
    // end width instead of dividing by zero.
    return math::Lerp(startWidth, endWidth, time > 0 ? age / time : 1.f);
}

Color TrailRenderer::ColorAt(float age) const {
    return Color::Lerp(startColor, endColor, time > 0 ? age / time : 1.f);
}

}  // namespace mh
