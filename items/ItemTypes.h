#pragma once

namespace mh {
class ComponentRegistry;
// Registers the item components that templates name: the materialize effect, chests, their items and
// spawners, and the props.
void RegisterItemTypes(ComponentRegistry& registry);
}  // namespace mh
