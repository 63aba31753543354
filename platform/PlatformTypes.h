#pragma once

namespace mh {
class ComponentRegistry;
// Registers the engine's own component classes (cameras, sprite drawers, sound sources, ...).
void RegisterPlatformTypes(ComponentRegistry& registry);
}  // namespace mh
