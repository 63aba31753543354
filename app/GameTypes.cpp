#include "app/GameTypes.h"

#include "core/CoreEventTypes.h"
#include "core/CoreManagerTypes.h"
#include "dungeon/DungeonTypes.h"
#include "platform/Assets.h"
#include "platform/ComponentRegistry.h"
#include "platform/PlatformTypes.h"

namespace mh {

void RegisterGameTypes() {
    ComponentRegistry& r = ComponentRegistry::Instance();
    RegisterPlatformTypes(r);
    RegisterCoreManagerTypes(r);
    RegisterCoreEventTypes(r);
    RegisterDungeonTypes(r);
}

void ConfigureAssetRoots(const std::filesystem::path& assetsOverride) {
    Assets::SetRoots(
        {assetsOverride.empty() ? std::filesystem::path(MURKHOLD_SOURCE_ASSETS) : assetsOverride});
}

}  // namespace mh
