/*
 * Pairs each item component class with a string name in the registry it is handed; the seven names
 * are spelled exactly like their classes. It holds no state, so everything it does lands in the
 * caller's registry.
 */
#include "items/ItemTypes.h"

#include "items/Chest.h"
#include "items/ChestItem.h"
#include "items/ChestSpawner.h"
#include "items/DestroyableItem.h"
#include "items/MaterializeEffect.h"
#include "items/MoveItem.h"
#include "items/Table.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterItemTypes(ComponentRegistry& registry) {
    registry.Register<MaterializeEffect>("MaterializeEffect");
    registry.Register<Chest>("Chest");
    registry.Register<ChestItem>("ChestItem");
    registry.Register<ChestSpawner>("ChestSpawner");
    registry.Register<DestroyableItem>("DestroyableItem");
    registry.Register<MoveItem>("MoveItem");
    registry.Register<Table>("Table");
}

}  // namespace mh
