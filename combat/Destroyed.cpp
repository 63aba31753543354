/*
 * Subscribes to the entity's destroyed event while enabled and, when it is raised, either
 * deactivates the entity or asks the world to destroy it, as the event's playerDied flag says.
 * Without a DestroyedEvent found in OnCreate, it does nothing.
 */
#include "combat/Destroyed.h"

#include "core/DestroyedEvent.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {

void Destroyed::OnCreate() {
    destroyedEvent = GetComponent<DestroyedEvent>();
}

void Destroyed::OnEnable() {
    if (destroyedEvent) destroyedEvent->OnDestroyed.Subscribe(this, &Destroyed::DestroyedEvent_OnDestroyed);
}

void Destroyed::OnDisable() {
    if (destroyedEvent) destroyedEvent->OnDestroyed.Unsubscribe(this, &Destroyed::DestroyedEvent_OnDestroyed);
}

void Destroyed::DestroyedEvent_OnDestroyed(DestroyedEvent& /*destroyedEvent*/,
                                           const DestroyedEventArgs& args) {
    if (args.playerDied) {
        entity().SetActive(false);
    } else {
        world().Destroy(&entity());
    }
}

}  // namespace mh
