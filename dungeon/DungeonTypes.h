#pragma once

namespace mh {
class ComponentRegistry;
// Registers the components of the dungeon work that templates and scenes name: the builder. The room
// component of room templates registers with the room types (rooms/RoomTypes.h).
void RegisterDungeonTypes(ComponentRegistry& registry);
}  // namespace mh
