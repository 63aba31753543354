/*
 * Hurts what touches this entity, with a pause between hits. Entering and staying contacts share
 * one path, so a lasting touch hurts again once the delayed reset has cleared isColliding.
 */
#include "combat/DealContactDamage.h"

#include <string>
#include <vector>

#include "combat/ReceiveContactDamage.h"
#include "core/Settings.h"
#include "platform/physics/Layers.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void DealContactDamage::Fields(FieldVisitor& v) {
    v("contactDamageAmount", contactDamageAmount);
    // Without the key the mask keeps its present value.
    if (v.Has("layerMask")) {
        std::vector<std::string> names;
        v("layerMask", names);
        LayerMask mask{0};
        for (const std::string& name : names) {
            const int layer = Layers::NameToLayer(name);
            if (layer < 0) {
                v.ReportError("layerMask", "no physics layer is named \"" + name + "\"");
                continue;
            }
            // Layers 3 and 5 give 8 | 32 = 40. A repeated name changes nothing, and an unknown one
            // is left out while the rest still count.
            mask.bits |= 1u << unsigned(layer);
        }
        layerMask = mask;
    }
}

void DealContactDamage::OnTriggerEnter(Collider2D& collision) {
    ContactDamage(collision);
}

void DealContactDamage::OnTriggerStay(Collider2D& collision) {
    ContactDamage(collision);
}

void DealContactDamage::ContactDamage(Collider2D& collision) {
    if (isColliding) return;
    Entity& touching = collision.entity();
    if (!layerMask.Contains(touching.layer())) return;
    // The receiver may sit above the collider that touched: the gun in the player's hand is the player's.
    ReceiveContactDamage* receiver = touching.GetComponentInParent<ReceiveContactDamage>();
    if (!receiver) return;
    // Set only once a receiver is found, so other touches do not start the pause. The flag belongs
    // to this component: hitting one receiver holds off hits on others too.
    isColliding = true;
    Invoke("ResetContactCollision", Settings::contactDamageCollisionResetDelay);
    receiver->TakeContactDamage(contactDamageAmount);
}

void DealContactDamage::ResetContactCollision() {
    isColliding = false;
}

}  // namespace mh
