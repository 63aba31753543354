#pragma once

namespace mh {
class ComponentRegistry;
// Registers the components of the dungeon work that templates and scenes name: the builder and the room
// component of room templates.
void RegisterDungeonTypes(ComponentRegistry& registry);
}  // namespace mh
