/*
 * Makes one attempt per spawner to place a chest and fill it. Both room events lead to
 * HandleRoomEvent, which passes on only the configured event for the spawner's own room.
 * SpawnChest then rolls the chance, draws the item kinds, places the chest and hands the drawn
 * contents to Chest::Initialize. The by-level lists are searched with the game manager's current
 * level. All draws share one random stream, so adding, removing or reordering a draw changes the
 * later results of a seeded run.
 */
#include "items/ChestSpawner.h"

#include <algorithm>

#include "combat/WeaponDetailsSO.h"
#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "enemies/RandomSpawnableObject.h"
#include "flow/GameManager.h"
#include "items/Chest.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {

const DungeonLevelSO* CurrentLevel() {
    GameManager* gameManager = GameManager::Instance();
    return gameManager ? gameManager->GetCurrentDungeonLevel() : nullptr;
}

// Both bounds included, whichever way round they were written.
int DrawInclusive(int a, int b) {
    // The upper bound of Range is exclusive, hence the + 1. Bounds written as 3 and 1 become
    // Range(1, 4), which gives 1, 2 or 3.
    return Random::Range(RandomStream::Drops, std::min(a, b), std::max(a, b) + 1);
}

// From the lower bound up to the upper one − 1 (equal bounds give that value).
int DrawExclusive(int a, int b) {
    // No + 1 here: bounds 10 and 30 give 10 to 29.
    return Random::Range(RandomStream::Drops, std::min(a, b), std::max(a, b));
}

}  // namespace

// chestSpawned and chestRoom are left out because they are state of the run, not authored values.
void ChestSpawner::Fields(FieldVisitor& v) {
    v("chestPrefab", chestPrefab);
    v("chestSpawnChanceMin", chestSpawnChanceMin);
    v("chestSpawnChanceMax", chestSpawnChanceMax);
    v("chestSpawnChanceByLevelList", chestSpawnChanceByLevelList);
    v("chestSpawnEvent", chestSpawnEvent);
    v("chestSpawnPosition", chestSpawnPosition);
    v("numberOfItemsToSpawnMin", numberOfItemsToSpawnMin);
    v("numberOfItemsToSpawnMax", numberOfItemsToSpawnMax);
    v("weaponSpawnByLevelList", weaponSpawnByLevelList);
    v("healthSpawnByLevelList", healthSpawnByLevelList);
    v("ammoSpawnByLevelList", ammoSpawnByLevelList);
}

// Subscribes to both events whatever chestSpawnEvent says; the choice between them is made in
// HandleRoomEvent.
void ChestSpawner::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &ChestSpawner::StaticEventHandler_OnRoomChanged);
    StaticEventHandler::OnRoomEnemiesDefeated.Subscribe(
        this, &ChestSpawner::StaticEventHandler_OnRoomEnemiesDefeated);
}

// Mirrors OnEnable pair for pair, so the static events do not go on calling a disabled spawner.
void ChestSpawner::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this, &ChestSpawner::StaticEventHandler_OnRoomChanged);
    StaticEventHandler::OnRoomEnemiesDefeated.Unsubscribe(
        this, &ChestSpawner::StaticEventHandler_OnRoomEnemiesDefeated);
}

void ChestSpawner::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& args) {
    HandleRoomEvent(args.room, ChestSpawnEvent::onRoomEntry);
}

void ChestSpawner::StaticEventHandler_OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& args) {
    HandleRoomEvent(args.room, ChestSpawnEvent::onEnemiesDefeated);
}

void ChestSpawner::HandleRoomEvent(Room* room, ChestSpawnEvent event) {
    // The search is repeated on each event until a room is found. While chestRoom is null the test
    // below turns every event away.
    if (!chestRoom)
        if (InstantiatedRoom* instantiatedRoom = entity().GetComponentInParent<InstantiatedRoom>())
            chestRoom = instantiatedRoom->room;
    if (chestSpawned || event != chestSpawnEvent || !room || room != chestRoom) return;
    SpawnChest();
}

void ChestSpawner::SpawnChest() {
    // Set before the roll, so a failed roll or a missing prefab also uses up the attempt.
    chestSpawned = true;
    if (!RandomSpawnChest()) return;

    int ammoNumber = 0, healthNumber = 0, weaponNumber = 0;
    GetItemsToSpawn(ammoNumber, healthNumber, weaponNumber);
    if (!chestPrefab) {
        Log::Info("ChestSpawner on " + name() + " has no chestPrefab; no chest appears");
        return;
    }
    Entity* chestEntity = world().Instantiate(*chestPrefab, &entity());
    // The position may draw two offsets, and these come before the draws for the contents.
    chestEntity->transform().SetPosition(ChestPosition());

    // The three draws are separate statements on purpose: C++ does not fix the order in which call
    // arguments are evaluated, so drawing inside the Initialize call could change the order of the
    // stream.
    int healthPercent = GetHealthPercentToSpawn(healthNumber);
    const WeaponDetailsSO* weaponDetails = GetWeaponDetailsToSpawn(weaponNumber);
    int ammoPercent = GetAmmoPercentToSpawn(ammoNumber);
    if (Chest* chest = chestEntity->GetComponent<Chest>()) {
        // The first argument asks for a fade-in, which is wanted only when the chest appears after
        // a fight; on room entry the chest is usable at once.
        chest->Initialize(chestSpawnEvent == ChestSpawnEvent::onEnemiesDefeated, healthPercent, weaponDetails,
                          ammoPercent);
    } else {
        Log::Info("ChestSpawner on " + name() + ": its chestPrefab " + chestPrefab->path() +
                  " has no Chest on its root");
    }
}

Vector3 ChestSpawner::ChestPosition() {
    Vector3 spawner = transform().position();
    // Returns before any draw, so a chest at the spawner takes nothing from the stream for its
    // position.
    if (chestSpawnPosition != ChestSpawnPosition::atPlayerPosition) return spawner;
    GameManager* gameManager = GameManager::Instance();
    Player* player = gameManager ? gameManager->GetPlayer() : nullptr;
    // The spawner's own room: the event that got here was about it, whichever room the game manager has
    // made current by now.
    InstantiatedRoom* room = chestRoom ? chestRoom->instantiatedRoom.Get() : nullptr;
    // Without spawn cells there is no spot to pick (the nearest-cell search would answer a point far
    // outside the dungeon): the spawner's own place serves.
    if (!player || !room || !room->grid || chestRoom->spawnPositionArray.empty()) return spawner;
    Vector3 nearest = HelperUtilities::GetSpawnPositionNearestToPlayer(
        player->GetPlayerPosition(), room->grid, chestRoom->spawnPositionArray);
    // Moves the chest off the exact spot by up to half a unit each way. A nearest position of (12,
    // 7) with draws of 0.25 and -0.4 gives (12.25, 6.6); z stays the spawner's.
    float x = Random::Range(RandomStream::Drops, -0.5f, 0.5f);
    float y = Random::Range(RandomStream::Drops, -0.5f, 0.5f);
    return {nearest.x + x, nearest.y + y, spawner.z};
}

bool ChestSpawner::RandomSpawnChest() {
    // Drawn even if the level has its own entry below, which then replaces the value with a second
    // draw.
    int chance = DrawInclusive(chestSpawnChanceMin, chestSpawnChanceMax);
    const DungeonLevelSO* level = CurrentLevel();
    for (const RangeByLevel& entry : chestSpawnChanceByLevelList)
        if (entry.dungeonLevel == level) {
            chance = DrawInclusive(entry.min, entry.max);
            break;
        }
    // The roll is 1 to 100. A chance of 30 succeeds on 1 to 30, a chance of 0 never does and a
    // chance of 100 always does.
    int roll = Random::Range(RandomStream::Drops, 1, 101);
    return roll <= chance;
}

void ChestSpawner::GetItemsToSpawn(int& ammoNumber, int& healthNumber, int& weaponNumber) {
    ammoNumber = healthNumber = weaponNumber = 0;
    int count = DrawInclusive(numberOfItemsToSpawnMin, numberOfItemsToSpawnMax);
    // With nothing to hold, all counts stay 0 and no split is drawn. The chest still appears, and
    // turns out empty when opened.
    if (count <= 0) return;
    if (count >= 3) {
        ammoNumber = healthNumber = weaponNumber = 1;
        return;
    }
    // One draw of 0, 1 or 2 serves both cases below: for one item it names the kind included, for
    // two items it settles which kind is left out.
    int choice = Random::Range(RandomStream::Drops, 0, 3);
    if (count == 1) {
        weaponNumber = choice == 0;
        ammoNumber = choice == 1;
        healthNumber = choice == 2;
    } else {
        // Choice 0 leaves out health, 1 leaves out the weapon and 2 leaves out ammunition, so each
        // pair is reached by exactly one choice.
        ammoNumber = choice == 0 || choice == 1;
        weaponNumber = choice == 0 || choice == 2;
        healthNumber = choice == 1 || choice == 2;
    }
}

// The number only switches the draw on or off; it does not multiply the percentage. The first
// entry for the current level decides, and without one the result is 0, which Chest treats as no
// such item.
int ChestSpawner::GetPercentToSpawn(int number, const std::vector<RangeByLevel>& list) {
    if (number == 0) return 0;
    const DungeonLevelSO* level = CurrentLevel();
    for (const RangeByLevel& entry : list)
        if (entry.dungeonLevel == level) return DrawExclusive(entry.min, entry.max);
    return 0;
}

int ChestSpawner::GetHealthPercentToSpawn(int healthNumber) {
    return GetPercentToSpawn(healthNumber, healthSpawnByLevelList);
}

int ChestSpawner::GetAmmoPercentToSpawn(int ammoNumber) {
    return GetPercentToSpawn(ammoNumber, ammoSpawnByLevelList);
}

// A count of 0 returns null before a picker is made, so no weapon is drawn; Chest takes null as no
// weapon.
const WeaponDetailsSO* ChestSpawner::GetWeaponDetailsToSpawn(int weaponNumber) {
    if (weaponNumber == 0) return nullptr;
    RandomSpawnableObject<WeaponDetailsSO> picker(weaponSpawnByLevelList, RandomStream::Drops);
    return picker.GetItem(CurrentLevel());
}

// Only reads the values and gathers messages; it corrects nothing and draws nothing. An empty
// result means none of these checks found a problem.
std::vector<std::string> ChestSpawner::Problems() const {
    std::vector<std::string> problems;
    // The two tests are independent, so one range can give two messages: min 120 and max 10 within
    // limits 0 to 100 is both the wrong way round and out of bounds. The second test orders the
    // bounds first, as the draws do.
    auto range = [&](const std::string& field, int min, int max, int lowest, int highest) {
        if (min > max)
            problems.push_back(field + ": min " + std::to_string(min) + " is above max " +
                               std::to_string(max) + " (drawn as if written the other way round)");
        if (std::min(min, max) < lowest || std::max(min, max) > highest)
            problems.push_back(field + ": " + std::to_string(min) + " … " + std::to_string(max) +
                               " goes outside " + std::to_string(lowest) + " … " + std::to_string(highest));
    };
    // Adds the list index to each message, as in "healthSpawnByLevelList[2]", so the faulty entry
    // can be found.
    auto levels = [&](const std::string& field, const std::vector<RangeByLevel>& list, int lowest,
                      int highest) {
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = field + "[" + std::to_string(i) + "]";
            if (!list[i].dungeonLevel) problems.push_back(at + ": no dungeonLevel");
            range(at, list[i].min, list[i].max, lowest, highest);
        }
    };
    if (!chestPrefab) problems.push_back("chestPrefab: none, so no chest can appear");
    range("chestSpawnChance", chestSpawnChanceMin, chestSpawnChanceMax, 0, 100);
    levels("chestSpawnChanceByLevelList", chestSpawnChanceByLevelList, 0, 100);
    // The limit of 3 matches the three kinds of item; GetItemsToSpawn treats larger counts as 3.
    range("numberOfItemsToSpawn", numberOfItemsToSpawnMin, numberOfItemsToSpawnMax, 0, 3);
    levels("healthSpawnByLevelList", healthSpawnByLevelList, 0, 100);
    levels("ammoSpawnByLevelList", ammoSpawnByLevelList, 0, 100);
    // Weapon rows hold weighted choices and not a min and max, so they need their own loop. One
    // row can add several messages, as each of its choices is checked for a missing weapon and for
    // a negative ratio.
    for (size_t i = 0; i < weaponSpawnByLevelList.size(); ++i) {
        const auto& row = weaponSpawnByLevelList[i];
        std::string at = "weaponSpawnByLevelList[" + std::to_string(i) + "]";
        if (!row.dungeonLevel) problems.push_back(at + ": no dungeonLevel");
        for (const auto& choice : row.spawnableObjectRatioList) {
            if (!choice.dungeonObject) problems.push_back(at + ": a choice names no weapon");
            if (choice.ratio < 0)
                problems.push_back(at + ": a ratio of " + std::to_string(choice.ratio) + " (counts as 0)");
        }
    }
    return problems;
}

}  // namespace mh
