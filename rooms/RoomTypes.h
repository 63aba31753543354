#pragma once
// Registration of the rooms-in-play component classes (see app/GameTypes.cpp), InstantiatedRoom among
// them: the dungeon builder creates it from room templates, knowing it only as a PlacedRoom.

namespace mh {

class ComponentRegistry;

void RegisterRoomTypes(ComponentRegistry& registry);

}  // namespace mh
