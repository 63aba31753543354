#pragma once
// Registration of the rooms-in-play component classes (see app/GameTypes.cpp). InstantiatedRoom itself
// registers with the dungeon types, which create it.

namespace mh {

class ComponentRegistry;

void RegisterRoomTypes(ComponentRegistry& registry);

}  // namespace mh
