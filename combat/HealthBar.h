#pragma once
// The small bar over an enemy: this component sits on the bar's entity, and its fill is a child whose
// horizontal scale is the share of health left. The fill's own sprite stands to the right of the fill
// entity, so scaling shrinks the bar towards its left end.

#include "platform/runtime/Component.h"

namespace mh {

class Entity;

class HealthBar : public Component {
public:
    // The fill: its scale is (healthPercent, 1, 1).
    Entity* healthBar = nullptr;

    void Fields(FieldVisitor& v) override;

    // Show or hide the bar's entity.
    void EnableHealthBar();
    void DisableHealthBar();
    // Kept within 0 … 1: a health below 0 leaves an empty bar rather than one drawn backwards.
    void SetHealthBarValue(float healthPercent);
};

}  // namespace mh
