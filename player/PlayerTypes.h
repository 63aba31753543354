#pragma once

namespace mh {
class ComponentRegistry;
// Registers the player character's components.
void RegisterPlayerTypes(ComponentRegistry& registry);
}  // namespace mh
