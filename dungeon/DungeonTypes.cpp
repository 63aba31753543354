/*
 * Binds the name "DungeonBuilder" to its component class in the given registry.
 */
#include "dungeon/DungeonTypes.h"

#include "dungeon/DungeonBuilder.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterDungeonTypes(ComponentRegistry& registry) {
    registry.Register<DungeonBuilder>("DungeonBuilder");
}

}  // namespace mh
