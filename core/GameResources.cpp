#include "core/GameResources.h"

#include "platform/Entity.h"
#include "platform/FieldVisitor.h"
#include "platform/Material.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/World.h"

namespace mh {

GameResources* GameResources::Instance() {
    GameResources* cached = instance_.Get();
    // The cache may hold the record of another World still alive (tools run more than one).
    if (cached && World::HasCurrent() && &cached->world() == &World::Current()) return cached;
    instance_ = Resources::Load<GameResources>("GameResources");
    return instance_.Get();
}

void GameResources::Fields(FieldVisitor& v) {
    v("playerSelectionPrefab", playerSelectionPrefab);
    v("dimmedMaterial", dimmedMaterial);
    v("litMaterial", litMaterial);
    v("heartPrefab", heartPrefab);
    v("ammoIconPrefab", ammoIconPrefab);
    v("scorePrefab", scorePrefab);
    v("chestItemPrefab", chestItemPrefab);
    v("heartIcon", heartIcon);
    v("bulletIcon", bulletIcon);
    v("minimapSkullPrefab", minimapSkullPrefab);
}

}  // namespace mh
