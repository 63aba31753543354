#pragma once

namespace mh {
class ComponentRegistry;
// Registers the core framework's components that templates and scenes name: the shared resource record
// and the object pool.
void RegisterCoreManagerTypes(ComponentRegistry& registry);
}  // namespace mh
