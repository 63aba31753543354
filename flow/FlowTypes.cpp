#include "flow/FlowTypes.h"

#include "flow/GameManager.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterFlowTypes(ComponentRegistry& registry) {
    registry.Register<GameManager>("GameManager");
}

}  // namespace mh
