#include "platform/PlatformTypes.h"

#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"

namespace mh {

void RegisterPlatformTypes(ComponentRegistry& registry) { registry.Register<Camera>("Camera"); }

}  // namespace mh
