#include "rooms/InstantiatedRoom.h"

#include "platform/Entity.h"

namespace mh {

void InstantiatedRoom::Initialise(Entity& roomEntity) {
    roomEntity_ = &roomEntity;
}

}  // namespace mh
