/*
 * Pairs the entity event components with the names the registry knows them by. Nothing is created
 * or subscribed here.
 */
#include "core/CoreEventTypes.h"

#include "core/AimWeaponEvent.h"
#include "core/DestroyedEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/HealthEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "core/WeaponFiredEvent.h"
#include "core/WeaponReloadedEvent.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

// The type and its string are written separately, so renaming a class does not change the name
// templates use; the string has to be edited with it. A new event component needs its own line
// here before templates can list it.
void RegisterCoreEventTypes(ComponentRegistry& registry) {
    registry.Register<MovementByVelocityEvent>("MovementByVelocityEvent");
    registry.Register<MovementToPositionEvent>("MovementToPositionEvent");
    registry.Register<IdleEvent>("IdleEvent");
    registry.Register<AimWeaponEvent>("AimWeaponEvent");
    registry.Register<FireWeaponEvent>("FireWeaponEvent");
    registry.Register<ReloadWeaponEvent>("ReloadWeaponEvent");
    registry.Register<WeaponFiredEvent>("WeaponFiredEvent");
    registry.Register<WeaponReloadedEvent>("WeaponReloadedEvent");
    registry.Register<SetActiveWeaponEvent>("SetActiveWeaponEvent");
    registry.Register<HealthEvent>("HealthEvent");
    registry.Register<DestroyedEvent>("DestroyedEvent");
}

}  // namespace mh
