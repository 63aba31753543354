#include "app/GameTypes.h"

#include "ads/AdsTypes.h"
#include "app/Showcase.h"
#include "audio/AudioTypes.h"
#include "combat/CombatTypes.h"
#include "core/CoreEventTypes.h"
#include "core/CoreManagerTypes.h"
#include "dungeon/DungeonTypes.h"
#include "enemies/EnemyTypes.h"
#include "flow/FlowTypes.h"
#include "items/ItemTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/ComponentRegistry.h"
#include "player/PlayerTypes.h"
#include "rooms/RoomTypes.h"
#include "ui/UiTypes.h"

namespace mh {

void RegisterGameTypes() {
    ComponentRegistry& r = ComponentRegistry::Instance();
    RegisterPlatformTypes(r);
    RegisterCoreManagerTypes(r);
    RegisterCoreEventTypes(r);
    RegisterDungeonTypes(r);
    RegisterRoomTypes(r);
    RegisterFlowTypes(r);
    RegisterCombatTypes(r);
    RegisterEnemyTypes(r);
    RegisterItemTypes(r);
    RegisterAudioTypes(r);
    RegisterPlayerTypes(r);
    RegisterUiTypes(r);
    RegisterAdsTypes(r);
    RegisterShowcaseTypes(r);
}

void ConfigureAssetRoots(const std::filesystem::path& assetsOverride) {
    const std::filesystem::path content =
        assetsOverride.empty() ? std::filesystem::path(MURKHOLD_SOURCE_ASSETS) : assetsOverride;
    std::vector<std::filesystem::path> roots{content};
    // The bakers' output lives in the build tree. A content folder that brings its own baked/ uses only
    // that, so it never draws pictures or plays sounds made from other sources.
    std::error_code error;
    if (assetsOverride.empty() || !std::filesystem::is_directory(content / "baked", error))
        roots.emplace_back(MURKHOLD_BAKED_ASSETS);
    Assets::SetRoots(std::move(roots));
    Physics2D::LoadLayerMatrix("data/physics/layers.json");
}

}  // namespace mh
