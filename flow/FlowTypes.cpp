/*
 * Ties the name GameManager to its class, and two operation names to the methods they run.
 */
#include "flow/FlowTypes.h"

#include "flow/GameManager.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterFlowTypes(ComponentRegistry& registry) {
    registry.Register<GameManager>("GameManager")
        .Operation("PauseGameMenu", &GameManager::PauseGameMenu)
        .Operation("ResetLevel", &GameManager::ResetLevel);
}

}  // namespace mh
