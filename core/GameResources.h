#pragma once
// The shared authored references (templates, materials, icons, ...) every part of the game reads, kept on
// the stored object "GameResources" (assets/resources/GameResources.json). Loaded on first use and shared
// by every scene of a World; a new World loads its own copy.
//
// The record sits at the bottom of the game, so the assets whose types belong to the parts above it
// (characters, sounds, node types) are AssetRefs: the record holds their paths, and each part follows
// the reference where its own types are known. Engine types (templates, materials, tiles) are loaded
// with the record.

#include <string>
#include <vector>

#include "platform/runtime/AssetRef.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class AudioMixerGroup;
class AudioMixerSnapshot;
class Prefab;
class Material;
struct CurrentPlayerSO;
struct MusicTrackSO;
struct PlayerDetailsSO;
struct RoomNodeTypeListSO;
struct SoundEffectSO;
struct Sprite;
struct Tile;

class GameResources : public Component {
public:
    // The shared record, or null (logged) when "resources/GameResources.json" is missing or damaged.
    static GameResources* Instance();

    void Fields(FieldVisitor& v) override;

    // Every room node type, in the order the dungeon builder looks types up by their flags.
    AssetRef<const RoomNodeTypeListSO> roomNodeTypeList;
    // Character selection (the carousel entry).
    const Prefab* playerSelectionPrefab = nullptr;
    // The selectable characters, and the choice carried from the menus into the game (the one record the
    // game writes while it runs).
    AssetRefList<const PlayerDetailsSO> playerDetailsList;
    AssetRef<CurrentPlayerSO> currentPlayer;
    // Music: the mixer group whose mixer exposes "musicVolume" (the music level), the main menu's track,
    // and the three snapshots of that mixer that a change of track fades through (full, low, and off
    // until the first track plays).
    const AudioMixerGroup* musicMasterMixerGroup = nullptr;
    AssetRef<const MusicTrackSO> mainMenuMusic;
    const AudioMixerSnapshot* musicOnFullSnapshot = nullptr;
    const AudioMixerSnapshot* musicLowSnapshot = nullptr;
    const AudioMixerSnapshot* musicOffSnapshot = nullptr;
    // The mixer group whose mixer exposes "soundsVolume" (the sound effects level).
    const AudioMixerGroup* soundsMasterMixerGroup = nullptr;
    // Played by a door each time it opens.
    AssetRef<const SoundEffectSO> doorOpenCloseSoundEffect;
    // A table tipping over, a chest opening, and the three pickups from a chest.
    AssetRef<const SoundEffectSO> tableFlip;
    AssetRef<const SoundEffectSO> chestOpen;
    AssetRef<const SoundEffectSO> healthPickup;
    AssetRef<const SoundEffectSO> weaponPickup;
    AssetRef<const SoundEffectSO> ammoPickup;
    // Lighting: rooms are built dimmed and lit on their first visit; chests and the path test tool draw lit.
    const Material* dimmedMaterial = nullptr;
    const Material* litMaterial = nullptr;
    // The shader of the materials that the lighting fades make for themselves ("Sprites/VariableLit"):
    // each fade drives its own copy's "Alpha_Slider".
    std::string variableLitShader;
    // The dissolve shader of the materials that chests and their items appear with ("Sprites/Materialize").
    std::string materializeShader;
    // Tiles of a room's collision layer that decide where enemies walk: a cell holding one of the
    // unwalkable tiles is never entered, a cell holding the preferred tile costs almost nothing. Written as
    // "<tileset path>#<tile name>" ("tilesets/dungeon.tsj#preferred_path"), so they are the tileset's own
    // tiles and compare by identity with the tiles of the layers.
    std::vector<const Tile*> enemyUnwalkableCollisionTilesArray;
    const Tile* preferredEnemyPathTile = nullptr;
    // Interface and item templates.
    const Prefab* heartPrefab = nullptr;
    const Prefab* ammoIconPrefab = nullptr;
    const Prefab* scorePrefab = nullptr;
    const Prefab* chestItemPrefab = nullptr;
    // Chest item icons.
    const Sprite* heartIcon = nullptr;
    const Sprite* bulletIcon = nullptr;
    // The skull shown on the minimap at the boss room's doors.
    const Prefab* minimapSkullPrefab = nullptr;

private:
    static inline Weak<GameResources> instance_;
};

}  // namespace mh
