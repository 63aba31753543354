#include "app/GameTypes.h"

#include "platform/Assets.h"
#include "platform/ComponentRegistry.h"
#include "platform/PlatformTypes.h"

namespace mh {

void RegisterGameTypes() {
    ComponentRegistry& r = ComponentRegistry::Instance();
    RegisterPlatformTypes(r);
}

void ConfigureAssetRoots(const std::filesystem::path& assetsOverride) {
    std::vector<std::filesystem::path> roots;
    roots.push_back(assetsOverride.empty() ? std::filesystem::path(MURKHOLD_SOURCE_ASSETS) : assetsOverride);
    roots.emplace_back(MURKHOLD_BAKED_ASSETS);
    Assets::SetRoots(std::move(roots));
}

}  // namespace mh
