/*
 * Makes the combat components known to the registry under the names that templates use. Each
 * string is a key in authored data, so renaming a class must leave its string alone or change the
 * templates with it.
 */
#include "combat/CombatTypes.h"

#include "combat/ActiveWeapon.h"
#include "combat/Ammo.h"
#include "combat/AmmoHitEffect.h"
#include "combat/AmmoPattern.h"
#include "combat/DealContactDamage.h"
#include "combat/Destroyed.h"
#include "combat/FireWeapon.h"
#include "combat/Health.h"
#include "combat/HealthBar.h"
#include "combat/ReceiveContactDamage.h"
#include "combat/ReloadWeapon.h"
#include "combat/WeaponShootEffect.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterCombatTypes(ComponentRegistry& registry) {
    registry.Register<ActiveWeapon>("ActiveWeapon");
    registry.Register<FireWeapon>("FireWeapon");
    registry.Register<ReloadWeapon>("ReloadWeapon");
    registry.Register<Ammo>("Ammo");
    registry.Register<AmmoPattern>("AmmoPattern");
    registry.Register<WeaponShootEffect>("WeaponShootEffect");
    registry.Register<AmmoHitEffect>("AmmoHitEffect");
    registry.Register<Health>("Health");
    registry.Register<HealthBar>("HealthBar");
    // DealContactDamage passes this operation name to Invoke to end its pause between hits. The
    // two strings must stay identical.
    registry.Register<DealContactDamage>("DealContactDamage")
        .Operation("ResetContactCollision", &DealContactDamage::ResetContactCollision);
    registry.Register<ReceiveContactDamage>("ReceiveContactDamage");
    registry.Register<Destroyed>("Destroyed");
}

}  // namespace mh
