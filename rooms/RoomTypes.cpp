/*
 * Ties each room component class to the string it is registered under, and for ActivateRooms also
 * ties a method to an operation name. The strings are separate from the C++ names, so renaming a
 * class leaves its string as it was.
 */
#include "rooms/RoomTypes.h"

#include "platform/runtime/ComponentRegistry.h"
#include "rooms/ActivateRooms.h"
#include "rooms/Door.h"
#include "rooms/DoorLightingControl.h"
#include "rooms/Environment.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/RoomLightingControl.h"

namespace mh {

void RegisterRoomTypes(ComponentRegistry& registry) {
    registry.Register<InstantiatedRoom>("InstantiatedRoom");
    registry.Register<Door>("Door");
    registry.Register<DoorLightingControl>("DoorLightingControl");
    registry.Register<RoomLightingControl>("RoomLightingControl");
    registry.Register<Environment>("Environment");
    registry.Register<ActivateRooms>("ActivateRooms").Operation("EnableRooms", &ActivateRooms::EnableRooms);
}

}  // namespace mh
