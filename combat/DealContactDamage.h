#pragma once
// Hurts what touches its entity's trigger: a receiver (ReceiveContactDamage on the touching collider's
// entity or an ancestor) on one of the layers of layerMask takes contactDamageAmount, then the dealer waits
// Settings::contactDamageCollisionResetDelay (0.5 s) before it hurts anything again. A dealer that keeps
// touching a receiver so hurts it about twice a second; a roll that ignores the damage still costs the
// dealer its wait.
//
// layerMask is authored as a list of layer names: "layerMask": ["Player"].

#include "platform/physics/Physics2D.h"
#include "platform/runtime/Component.h"

namespace mh {

class DealContactDamage : public Component {
public:
    int contactDamageAmount = 0;
    // The layers it can hurt; none until authored.
    LayerMask layerMask{0};
    // True while the dealer waits between two hits.
    bool isColliding = false;

    void Fields(FieldVisitor& v) override;
    void OnTriggerEnter(Collider2D& collision) override;
    void OnTriggerStay(Collider2D& collision) override;

    // Ends the wait; called by name after the delay.
    void ResetContactCollision();

private:
    void ContactDamage(Collider2D& collision);
};

}  // namespace mh
