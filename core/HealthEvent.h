#pragma once
// The entity's health has changed (or is reported for the first time).

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

struct HealthEventArgs {
    float healthPercent = 0;  // current health ÷ starting health, 0 … 1
    int healthAmount = 0;     // current health
    int damageAmount = 0;     // damage just taken; 0 for a heal or the initial report
};

class HealthEvent : public Component {
public:
    Event<HealthEvent&, const HealthEventArgs&> OnHealthChanged;

    void CallHealthChangedEvent(float healthPercent, int healthAmount, int damageAmount) {
        if (auto subscribers = OnHealthChanged.Read()) {
            const HealthEventArgs args{
                .healthPercent = healthPercent, .healthAmount = healthAmount, .damageAmount = damageAmount};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
