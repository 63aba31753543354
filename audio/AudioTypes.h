#pragma once

namespace mh {
class ComponentRegistry;
// Registers the sound components that templates and scenes name: the scene's music manager, the pooled
// sound effect player and the scene's sound effect manager, the managers with their volume operations.
void RegisterAudioTypes(ComponentRegistry& registry);
}  // namespace mh
