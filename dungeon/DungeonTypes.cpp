#include "dungeon/DungeonTypes.h"

#include "dungeon/DungeonBuilder.h"
#include "platform/runtime/ComponentRegistry.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

void RegisterDungeonTypes(ComponentRegistry& registry) {
    registry.Register<DungeonBuilder>("DungeonBuilder");
    registry.Register<InstantiatedRoom>("InstantiatedRoom");
}

}  // namespace mh
