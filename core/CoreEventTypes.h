#pragma once

namespace mh {
class ComponentRegistry;
// Registers the eleven entity event components under their class names, so templates can list them.
void RegisterCoreEventTypes(ComponentRegistry& registry);
}  // namespace mh
