#pragma once
// A room template set up on its own, the way the dungeon builder sets up a placed room: its object
// template instantiated at the world origin (template cells are world cells) and initialised with a room
// record made from the template, grids in their working state. For tools and checks that want one room
// without building a level.

#include <memory>

#include "dungeon/Room.h"

namespace mh {

class Entity;
class InstantiatedRoom;
class World;
struct RoomTemplateSO;

class StandaloneRoom {
public:
    // connectEveryDoorway: the room as drawn, every doorway open (with its door, if it names one);
    // otherwise every doorway is walled up, as in a level where nothing joins it. Null, with a line
    // naming the template, when the template has no object template, that cannot be made, or it has no
    // InstantiatedRoom.
    static std::unique_ptr<StandaloneRoom> Create(World& world, const RoomTemplateSO& roomTemplate,
                                                  bool connectEveryDoorway);
    ~StandaloneRoom();
    StandaloneRoom(const StandaloneRoom&) = delete;
    StandaloneRoom& operator=(const StandaloneRoom&) = delete;

    Room room;
    Entity* roomEntity = nullptr;
    InstantiatedRoom* instantiatedRoom = nullptr;

private:
    StandaloneRoom() = default;
};

}  // namespace mh
