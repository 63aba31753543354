#include "platform/PlatformTypes.h"

#include "platform/ComponentRegistry.h"

namespace mh {

void RegisterPlatformTypes(ComponentRegistry& registry) { (void)registry; }

}  // namespace mh
