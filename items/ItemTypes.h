#pragma once

namespace mh {
class ComponentRegistry;
// Registers the item components that templates name: the materialize effect.
void RegisterItemTypes(ComponentRegistry& registry);
}  // namespace mh
