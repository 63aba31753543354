#pragma once
// The player's health as a row of hearts, each standing for up to a fifth of the starting health: full
// health shows 5, any health above 0 at least 1, and 0 none. The row starts at this entity's anchor and
// runs to the right, one heart (GameResources heartPrefab) every Settings::uiHeartSpacing units.
//
// The count is worked out in whole numbers from the health itself: as a single-precision fraction, 48 of
// 80 (60 %) comes out just above 3 and would show a fourth heart.

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class Entity;
class Health;
class HealthEvent;
struct HealthEventArgs;

class HealthUI : public Component {
public:
    // The hearts shown now, left to right.
    std::vector<Entity*> healthHeartsList;

    void OnEnable() override;
    void OnDisable() override;

    // Hearts for a health of healthAmount out of startingHealth: ⌈5 × healthAmount ÷ startingHealth⌉,
    // none for a health of 0 or less or without a starting health, 5 at most.
    static int HeartsFor(int healthAmount, int startingHealth);

private:
    void HealthEvent_OnHealthChanged(HealthEvent& healthEvent, const HealthEventArgs& healthEventArgs);
    void SetHealthBar(int hearts);
    void ClearHealthBar();

    // The player's channel subscribed to, kept so the subscription can end after the player has gone, and
    // its health, whose starting health the hearts divide.
    Weak<HealthEvent> healthEvent_;
    Weak<Health> health_;
};

}  // namespace mh
