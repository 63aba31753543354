#pragma once

namespace mh {
class ComponentRegistry;
// Registers the user interface's components that templates and scenes name: the high-score manager, its
// list and rows, the way back out of a screen, the minimap and the dungeon overview map.
void RegisterUiTypes(ComponentRegistry& registry);
}  // namespace mh
