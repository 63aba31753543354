#pragma once

namespace mh {
class ComponentRegistry;
// Registers the combat components that templates name: weapons, firing, ammunition, effects, health.
void RegisterCombatTypes(ComponentRegistry& registry);
}  // namespace mh
