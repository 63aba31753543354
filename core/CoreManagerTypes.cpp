/*
 * Gives the registry the shared resource record and the object pool, each under a hand-written
 * name.
 */
#include "core/CoreManagerTypes.h"

#include "core/GameResources.h"
#include "core/PoolManager.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterCoreManagerTypes(ComponentRegistry& registry) {
    registry.Register<GameResources>("GameResources");
    registry.Register<PoolManager>("PoolManager");
}

}  // namespace mh
