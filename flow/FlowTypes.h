#pragma once
// Registration of the game-flow component classes (see app/GameTypes.cpp).

namespace mh {

class ComponentRegistry;

void RegisterFlowTypes(ComponentRegistry& registry);

}  // namespace mh
