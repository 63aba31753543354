/*
 * Passes a touch on to the Health found on the same entity in OnCreate; without one the touch has
 * no effect.
 */
#include "combat/ReceiveContactDamage.h"

#include "combat/Health.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void ReceiveContactDamage::Fields(FieldVisitor& v) {
    v("contactDamageAmount", contactDamageAmount);
}

void ReceiveContactDamage::OnCreate() {
    health = GetComponent<Health>();
}

void ReceiveContactDamage::TakeContactDamage(int damageAmount) {
    if (!health) return;
    // With 5 set here, an offer of 20 becomes 5; with 0 it stays 20.
    health->TakeDamage(contactDamageAmount > 0 ? contactDamageAmount : damageAmount);
}

}  // namespace mh
