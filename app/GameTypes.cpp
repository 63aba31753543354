#include "app/GameTypes.h"

#include "app/Showcase.h"
#include "core/CoreEventTypes.h"
#include "core/CoreManagerTypes.h"
#include "dungeon/DungeonTypes.h"
#include "flow/FlowTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/ComponentRegistry.h"
#include "player/PlayerTypes.h"
#include "rooms/RoomTypes.h"

namespace mh {

void RegisterGameTypes() {
    ComponentRegistry& r = ComponentRegistry::Instance();
    RegisterPlatformTypes(r);
    RegisterCoreManagerTypes(r);
    RegisterCoreEventTypes(r);
    RegisterDungeonTypes(r);
    RegisterRoomTypes(r);
    RegisterFlowTypes(r);
    RegisterPlayerTypes(r);
    RegisterShowcaseTypes(r);
}

void ConfigureAssetRoots(const std::filesystem::path& assetsOverride) {
    Assets::SetRoots(
        {assetsOverride.empty() ? std::filesystem::path(MURKHOLD_SOURCE_ASSETS) : assetsOverride});
    Physics2D::LoadLayerMatrix("data/physics/layers.json");
}

}  // namespace mh
