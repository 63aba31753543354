#pragma once
// What the dungeon builder needs of the component that makes a placed room playable: every room
// template's entity carries one (rooms/InstantiatedRoom). The builder creates the room's entity from the
// template, finds this on it and hands the room over; it knows nothing else of the rooms in play, so
// the rooms build on the dungeon and not the other way round.

#include "platform/runtime/Component.h"

namespace mh {

class Entity;
struct Room;

class PlacedRoom : public Component {
public:
    // Ties roomEntity (the entity made from the room's template) to room and prepares it for play; called
    // once, right after the entity was made. Afterwards room.instantiatedRoom names the room's component.
    virtual void InitialiseRoom(Room& room, Entity& roomEntity) = 0;
    // Unties the entity from its room, which the builder is about to free, and returns the entity to
    // destroy (the room's root).
    virtual Entity& ReleaseRoom() = 0;
};

}  // namespace mh
