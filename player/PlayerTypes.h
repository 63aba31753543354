#pragma once

namespace mh {
class ComponentRegistry;
// Registers the player's components, the weapon in hand and the sound effect player and manager.
void RegisterPlayerTypes(ComponentRegistry& registry);
}  // namespace mh
