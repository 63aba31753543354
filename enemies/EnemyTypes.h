#pragma once

namespace mh {
class ComponentRegistry;
// Registers the enemies' components.
void RegisterEnemyTypes(ComponentRegistry& registry);
}  // namespace mh
