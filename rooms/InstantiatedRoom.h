#pragma once
// The component on the root of every room entity: it ties the placed Room record to the entity the
// builder created from the room's template. The room work grows it into the whole room in play (tile
// layers, walled-up doorways, path grids, doors, the room trigger); so far it records its room.

#include "platform/Component.h"

namespace mh {

class Entity;
struct Room;

class InstantiatedRoom : public Component {
public:
    // The placed room this entity shows; set by the builder before it calls Initialise. The builder
    // clears it before it destroys the entity, so teardown code must not count on it.
    Room* room = nullptr;

    // Prepares the room entity for room; called once by the builder, before it stores this component in
    // room.instantiatedRoom.
    void Initialise(Entity& roomEntity);

    // The entity Initialise was given (the room's root), or null before.
    Entity* roomEntity() const { return roomEntity_; }

private:
    Entity* roomEntity_ = nullptr;
};

}  // namespace mh
