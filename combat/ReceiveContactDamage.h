#pragma once
// Marks an entity that touch can hurt, and the amount it always takes from a touch when that is above 0.
// Contact dealers look for it on the entity they touch or an ancestor of it, so touching the gun in the
// player's hand hurts the player.

#include "platform/runtime/Component.h"

namespace mh {

class Health;

class ReceiveContactDamage : public Component {
public:
    // Above 0: taken in place of whatever the dealer offers.
    int contactDamageAmount = 0;
    Health* health = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;

    void TakeContactDamage(int damageAmount);
};

}  // namespace mh
