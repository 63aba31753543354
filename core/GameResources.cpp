/*
 * Finds the shared record for the current World and fills it from its data. Instance keeps the
 * last record found and loads again when that one is gone or belongs to another World. Fields
 * passes most members straight to the visitor, but tiles are written as text references, which
 * ResolveTile turns into the tileset's own Tile pointers.
 */
#include "core/GameResources.h"

#include <string_view>

#include "platform/audio/AudioMixer.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/World.h"
#include "platform/tiles/TiledTileset.h"

namespace mh {

namespace {
// "tilesets/dungeon.tsj#collision": the tile named "collision" of that tileset, or null with the finding
// reported against the field.
const Tile* ResolveTile(FieldVisitor& v, std::string_view field, const std::string& reference) {
    // Only the first '#' splits, so a tile name may contain one but a path may not. In
    // "tilesets/dungeon.tsj#collision" it sits at index 20: the first 20 characters are the path
    // and the name starts at 21. "#collision" and "tilesets/dungeon.tsj#" are refused for lacking
    // one half.
    size_t hash = reference.find('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == reference.size()) {
        v.ReportError(field, "\"" + reference + "\" must be written as <tileset path>#<tile name>");
        return nullptr;
    }
    std::string path = reference.substr(0, hash), tileName = reference.substr(hash + 1);
    const TiledTileset* tileset = Assets::Load<TiledTileset>(path);
    if (!tileset) {
        v.ReportError(field, "tileset " + path + " is missing or damaged");
        return nullptr;
    }
    const Tile* tile = tileset->TileAt(tileset->FindTile(tileName));
    if (!tile) v.ReportError(field, path + " has no tile named \"" + tileName + "\"");
    return tile;
}
}  // namespace

GameResources* GameResources::Instance() {
    GameResources* cached = instance_.Get();
    // The cache may hold the record of another World still alive (tools run more than one).
    if (cached && World::HasCurrent() && &cached->world() == &World::Current()) return cached;
    // A load that yields null is stored as null, so the next call tries again.
    instance_ = Resources::Load<GameResources>("GameResources");
    return instance_.Get();
}

void GameResources::Fields(FieldVisitor& v) {
    v("roomNodeTypeList", roomNodeTypeList);
    v("playerSelectionPrefab", playerSelectionPrefab);
    v("playerDetailsList", playerDetailsList);
    v("currentPlayer", currentPlayer);
    v("musicMasterMixerGroup", musicMasterMixerGroup);
    v("mainMenuMusic", mainMenuMusic);
    v("musicOnFullSnapshot", musicOnFullSnapshot);
    v("musicLowSnapshot", musicLowSnapshot);
    v("musicOffSnapshot", musicOffSnapshot);
    v("soundsMasterMixerGroup", soundsMasterMixerGroup);
    v("doorOpenCloseSoundEffect", doorOpenCloseSoundEffect);
    v("tableFlip", tableFlip);
    v("chestOpen", chestOpen);
    v("healthPickup", healthPickup);
    v("weaponPickup", weaponPickup);
    v("ammoPickup", ammoPickup);
    v("dimmedMaterial", dimmedMaterial);
    v("litMaterial", litMaterial);
    v("variableLitShader", variableLitShader);
    v("materializeShader", materializeShader);
    // Without this key the list keeps what it held. With it, the list is rebuilt from empty, so
    // visiting twice adds no duplicates, and a reference that fails to resolve is reported and
    // left out.
    if (v.Has("enemyUnwalkableCollisionTilesArray")) {
        std::vector<std::string> references;
        v("enemyUnwalkableCollisionTilesArray", references);
        enemyUnwalkableCollisionTilesArray.clear();
        for (const std::string& reference : references)
            if (const Tile* tile = ResolveTile(v, "enemyUnwalkableCollisionTilesArray", reference))
                enemyUnwalkableCollisionTilesArray.push_back(tile);
    }
    // A null value is not visited, so the reference stays empty and clears the tile with no error;
    // an absent key leaves the tile as it was.
    if (v.Has("preferredEnemyPathTile")) {
        std::string reference;
        if (!v.IsNull("preferredEnemyPathTile")) v("preferredEnemyPathTile", reference);
        preferredEnemyPathTile =
            reference.empty() ? nullptr : ResolveTile(v, "preferredEnemyPathTile", reference);
    }
    v("heartPrefab", heartPrefab);
    v("ammoIconPrefab", ammoIconPrefab);
    v("scorePrefab", scorePrefab);
    v("chestItemPrefab", chestItemPrefab);
    v("heartIcon", heartIcon);
    v("bulletIcon", bulletIcon);
    v("minimapSkullPrefab", minimapSkullPrefab);
}

}  // namespace mh
