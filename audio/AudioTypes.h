#pragma once

namespace mh {
class ComponentRegistry;
// Registers the sound components that templates and scenes name: the pooled sound effect player and the
// scene's sound effect manager with its volume operations.
void RegisterAudioTypes(ComponentRegistry& registry);
}  // namespace mh
