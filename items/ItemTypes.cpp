#include "items/ItemTypes.h"

#include "items/MaterializeEffect.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterItemTypes(ComponentRegistry& registry) {
    registry.Register<MaterializeEffect>("MaterializeEffect");
}

}  // namespace mh
