/*
 * Shows, hides and fills a health bar: visibility switches this component's own entity, while the
 * value only scales the separate fill entity.
 */
#include "combat/HealthBar.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void HealthBar::Fields(FieldVisitor& v) {
    v("healthBar", healthBar);
}

void HealthBar::EnableHealthBar() {
    entity().SetActive(true);
}

void HealthBar::DisableHealthBar() {
    entity().SetActive(false);
}

void HealthBar::SetHealthBarValue(float healthPercent) {
    if (!healthBar) return;
    // NaN is handled first because clamp would let it through.
    const float fill = std::isnan(healthPercent) ? 0.f : std::clamp(healthPercent, 0.f, 1.f);
    healthBar->transform().SetLocalScale({fill, 1, 1});
}

}  // namespace mh
