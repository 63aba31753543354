#pragma once
// Places a chest in its room once per level, with a chance that depends on the dungeon level: when the
// room is entered (onRoomEntry: the chest is there at once) or when its enemies have all been defeated
// (onEnemiesDefeated: the chest fades in first). The attempt is made once, successful or not. The chest
// stands at the spawner, or (atPlayerPosition) within half a cell of the room's spawn cell nearest the
// player; a room without spawn cells gets it at the spawner. It holds a drawn mix of a health item, an
// ammunition item and a weapon, at most one of each.
//
// Authored as templates (templates/items/ChestSpawner*.json) that the room templates place like props
// (the layouts' "$"). Every draw comes from the Drops stream, in this order: the default chance, the
// level's chance (when the level has one), the roll, the item count, the split (for one or two items),
// the position's x and y offsets (at the player's spawn cell), the health percentage, the weapon and the
// ammunition percentage, each only when its kind was chosen. So a seeded run replays the same chests.
//
// Ranges: chances and item counts are drawn with both bounds included, health and ammunition percentages
// from min up to max − 1 (equal bounds give min). A range authored the wrong way round is drawn with its
// bounds put in order; validate reports it (Problems).

#include <span>
#include <string>
#include <vector>

#include "dungeon/SpawnableObjectsByLevel.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

class Prefab;
struct DungeonLevelSO;
struct Room;
struct RoomChangedEventArgs;
struct RoomEnemiesDefeatedArgs;
struct WeaponDetailsSO;

enum class ChestSpawnEvent { onRoomEntry = 0, onEnemiesDefeated = 1 };
enum class ChestSpawnPosition { atSpawnerPosition = 0, atPlayerPosition = 1 };

inline std::span<const EnumName<ChestSpawnEvent>> EnumNames(ChestSpawnEvent*) {
    static const EnumName<ChestSpawnEvent> names[] = {
        {ChestSpawnEvent::onRoomEntry, "onRoomEntry"},
        {ChestSpawnEvent::onEnemiesDefeated, "onEnemiesDefeated"}};
    return names;
}
inline std::span<const EnumName<ChestSpawnPosition>> EnumNames(ChestSpawnPosition*) {
    static const EnumName<ChestSpawnPosition> names[] = {
        {ChestSpawnPosition::atSpawnerPosition, "atSpawnerPosition"},
        {ChestSpawnPosition::atPlayerPosition, "atPlayerPosition"}};
    return names;
}

class ChestSpawner : public Component {
public:
    struct RangeByLevel {
        const DungeonLevelSO* dungeonLevel = nullptr;
        int min = 0;
        int max = 0;
        void Fields(FieldVisitor& v) {
            v("dungeonLevel", dungeonLevel);
            v("min", min);
            v("max", max);
        }
    };

    // A chest template: its root carries a Chest.
    const Prefab* chestPrefab = nullptr;
    // The chance in percent when the level has none of its own, both bounds included.
    int chestSpawnChanceMin = 0;
    int chestSpawnChanceMax = 0;
    // Per level; the first entry for the level counts.
    std::vector<RangeByLevel> chestSpawnChanceByLevelList;
    ChestSpawnEvent chestSpawnEvent = ChestSpawnEvent::onRoomEntry;
    ChestSpawnPosition chestSpawnPosition = ChestSpawnPosition::atSpawnerPosition;
    // How many items the chest holds, both bounds included; 3 or more gives one of each.
    int numberOfItemsToSpawnMin = 0;
    int numberOfItemsToSpawnMax = 0;
    std::vector<SpawnableObjectsByLevel<WeaponDetailsSO>> weaponSpawnByLevelList;
    // Per level: the percentage of the starting health a health item gives, and of the weapon's capacity
    // an ammunition item adds (min up to max − 1). A level without an entry gives no such item.
    std::vector<RangeByLevel> healthSpawnByLevelList;
    std::vector<RangeByLevel> ammoSpawnByLevelList;
    // Set at the attempt, never reset: rooms and their spawners are made anew for each level.
    bool chestSpawned = false;
    // The room above the spawner, found on the first room event.
    Room* chestRoom = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Authoring faults of the values (validate): "<field>: <what>".
    std::vector<std::string> Problems() const;

    // The parts of an attempt, for tests; the level is the game manager's current one.
    bool RandomSpawnChest();
    // The three counts: ammunition, health and weapons.
    void GetItemsToSpawn(int& ammoNumber, int& healthNumber, int& weaponNumber);
    int GetHealthPercentToSpawn(int healthNumber);
    int GetAmmoPercentToSpawn(int ammoNumber);
    const WeaponDetailsSO* GetWeaponDetailsToSpawn(int weaponNumber);

private:
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& args);
    void StaticEventHandler_OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& args);
    void HandleRoomEvent(Room* room, ChestSpawnEvent event);
    void SpawnChest();
    Vector3 ChestPosition();
    int GetPercentToSpawn(int number, const std::vector<RangeByLevel>& list);
};

}  // namespace mh
