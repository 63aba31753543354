// The chest spawner in a room of its own: the random draws in their fixed order (so a seeded run replays
// its chests), which room events make the one attempt, where the chest stands, and reversed ranges.

#include "items/ChestSpawner.h"

#include <gtest/gtest.h>

#include <string>

#include "ItemFixtures.h"
#include "combat/WeaponDetailsSO.h"
#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonLevelSO.h"
#include "enemies/RandomSpawnableObject.h"
#include "items/Chest.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/StandaloneRoom.h"

namespace mh {
namespace {

// A spawner with every range distinct, so each draw shows in what it gives.
std::string SpawnerJson(const std::string& event, const std::string& position, const std::string& chance,
                        int healthMin = 20, int healthMax = 30) {
    // The same level key goes into all four per-level lists, so each of them has an entry for the
    // level under test.
    const std::string level = R"("dungeonLevel": "data/dungeon/levels/Level1.json")";
    // The chance arrives as a ready piece of JSON with its own min and max, and the health range
    // as numbers, so a test can pass either of them reversed. The other ranges are fixed.
    return R"({ "name": "Spawner", "components": [ { "type": "ChestSpawner", "fields": {
        "chestPrefab": "templates/items/Chest.json",
        "chestSpawnChanceMin": 10, "chestSpawnChanceMax": 90,
        "chestSpawnChanceByLevelList": [ { )" +
           level + ", " + chance + R"( } ],
        "chestSpawnEvent": ")" +
           event + R"(", "chestSpawnPosition": ")" + position + R"(",
        "numberOfItemsToSpawnMin": 0, "numberOfItemsToSpawnMax": 3,
        "weaponSpawnByLevelList": [ { )" +
           level + R"(, "spawnableObjectRatioList": [
            { "dungeonObject": "data/weapons/Rifle.json", "ratio": 1 },
            { "dungeonObject": "data/weapons/Staff.json", "ratio": 2 } ] } ],
        "healthSpawnByLevelList": [ { )" +
           level + R"(, "min": )" + std::to_string(healthMin) + R"(, "max": )" + std::to_string(healthMax) +
           R"( } ],
        "ammoSpawnByLevelList": [ { )" +
           level + R"(, "min": 40, "max": 50 } ] } } ] })";
}

// Every test builds its rooms through RoomWith and then looks for the spawner and the chest below
// that room's own entity, so a chest made in another room is not mistaken for this one's.
class ChestSpawnerTest : public test::ItemTest {
protected:
    // A room with the spawner at (2, 2) and spawn cells at (6, 2) and (6, 6).
    StandaloneRoom& RoomWith(const std::string& spawnerJson,
                             std::vector<Vector2Int> spawns = {{6, 2}, {6, 6}}) {
        // The number of rooms built so far goes into the name, giving each room its own spawner
        // and map files: spawnerRoom0, then spawnerRoom1. MakeRoom adds to the list, so the next
        // call gets a new name.
        std::string name = "spawnerRoom" + std::to_string(rooms.size());
        WriteAsset("templates/" + name + "Spawner.json", spawnerJson);
        const RoomTemplateSO* roomTemplate =
            RoomTemplate(name, 9, 9, {{{2, 2}, "templates/" + name + "Spawner.json"}}, std::move(spawns));
        EXPECT_NE(roomTemplate, nullptr);
        StandaloneRoom& room = MakeRoom(*roomTemplate);
        return room;
    }
    static ChestSpawner* SpawnerOf(StandaloneRoom& room) {
        return room.roomEntity->GetComponentInChildren<ChestSpawner>(true);
    }
    static Chest* ChestOf(StandaloneRoom& room) {
        return room.roomEntity->GetComponentInChildren<Chest>(true);
    }
};

// Each seed is used twice: once for the spawner's own attempt and once for the same draws made by
// hand. A draw added, dropped or moved in the spawner shifts the later values and shows up as a
// mismatch.
TEST_F(ChestSpawnerTest, SeededAttemptsReplayTheDrawsInTheirFixedOrder) {
    int spawned = 0, missed = 0;
    // About 1.1 units from the centre of spawn cell (6, 6) and about 2.9 from that of (6, 2), so
    // the nearest cell is never in doubt.
    player->transform().SetPosition({6.2f, 5.4f, 0});
    for (uint64_t seed = 1; seed <= 48; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StandaloneRoom& room =
            RoomWith(SpawnerJson("onEnemiesDefeated", "atPlayerPosition", R"("min": 45, "max": 55)"));
        ChestSpawner* spawner = SpawnerOf(room);
        ASSERT_NE(spawner, nullptr);

        // Seeded only after the room is built, so nothing drawn during the building can move the
        // start of the sequence.
        Random::InitState(seed);
        StaticEventHandler::CallRoomEnemiesDefeatedEvent(&room.room);
        EXPECT_TRUE(spawner->chestSpawned);
        Chest* chest = ChestOf(room);

        // The same draws by hand: default chance, the level's chance, roll, count, split, offsets, health,
        // weapon, ammunition.
        Random::InitState(seed);
        // The upper bound for integers is exclusive. Where the maximum itself can come up, one is
        // added: 10 to 90 is drawn as (10, 91).
        auto draw = [](int min, int max) { return Random::Range(RandomStream::Drops, min, max); };
        // The default chance is drawn even though the level has its own, and the value is dropped.
        // Without this line every later draw would be one step off.
        draw(10, 91);
        int chance = draw(45, 56);
        int roll = draw(1, 101);
        // A roll equal to the chance still makes a chest: with a chance of 50, a roll of 50
        // succeeds and 51 misses. A miss ends the draws, so nothing more is compared for that
        // seed.
        if (roll > chance) {
            EXPECT_EQ(chest, nullptr);
            ++missed;
            continue;
        }
        ASSERT_NE(chest, nullptr);
        ++spawned;
        // A count of zero is allowed and gives a chest with nothing in it, since the chest was
        // already required above.
        int count = draw(0, 4), health = 0, ammo = 0, weapon = 0;
        // Three items means one of each kind, so there is no choice to make and no draw for it.
        if (count >= 3) {
            health = ammo = weapon = 1;
        } else if (count > 0) {
            int choice = draw(0, 3);
            // Indexed by count minus one, then by the choice. A count of 2 with choice 1 reads {1,
            // 1, 0}: health and ammunition, but no weapon.
            static const int kSplit[2][3][3] = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  // health, ammo, weapon
                                                {{0, 1, 1}, {1, 1, 0}, {1, 0, 1}}};
            health = kSplit[count - 1][choice][0];
            ammo = kSplit[count - 1][choice][1];
            weapon = kSplit[count - 1][choice][2];
        }
        // Both offsets come before the contents in the sequence, x first, and are drawn whatever
        // the chest holds.
        float x = Random::Range(RandomStream::Drops, -0.5f, 0.5f);
        float y = Random::Range(RandomStream::Drops, -0.5f, 0.5f);
        // The maximum is passed as it is here, so health runs from 20 to 29 and ammunition below
        // from 40 to 49. A kind that was not chosen takes no draw.
        int healthPercent = health ? draw(20, 30) : 0;
        const WeaponDetailsSO* weaponDetails = nullptr;
        if (weapon) {
            // The picker works on the spawner's own list and the same random stream, so its draws
            // fall between those for health and ammunition.
            RandomSpawnableObject<WeaponDetailsSO> picker(spawner->weaponSpawnByLevelList,
                                                          RandomStream::Drops);
            weaponDetails = picker.GetItem(level);
        }
        int ammoPercent = ammo ? draw(40, 50) : 0;

        EXPECT_EQ(chest->healthPercent, healthPercent);
        EXPECT_EQ(chest->weaponDetails, weaponDetails);
        EXPECT_EQ(chest->ammoPercent, ammoPercent);
        // The chest is expected at the spawn cell nearest to the player, moved by the two offsets
        // drawn earlier.
        Vector3 nearest = HelperUtilities::GetSpawnPositionNearestToPlayer(
            player->GetPlayerPosition(), room.instantiatedRoom->grid, room.room.spawnPositionArray);
        Vector3 at = chest->transform().position();
        EXPECT_FLOAT_EQ(at.x, nearest.x + x);
        EXPECT_FLOAT_EQ(at.y, nearest.y + y);
        // After a fight the chest fades in before it can be used.
        EXPECT_FALSE(chest->isEnabled);
    }
    // Guards the test itself: if the seeds all went one way, the other branch would never have
    // been checked.
    EXPECT_GT(spawned, 0);
    EXPECT_GT(missed, 0);
}

// The chance is 100 in every row, so a chest can be absent only because the event or the room did
// not match.
TEST_F(ChestSpawnerTest, OnlyTheMatchingEventOfItsOwnRoomMakesTheOneAttempt) {
    struct Case {
        const char* what;
        const char* event;
        bool enterOther, enter, defeat;
        bool attempted;
    } cases[] = {
        {"another room entered", "onRoomEntry", true, false, false, false},
        {"its room entered", "onRoomEntry", false, true, false, true},
        {"its room cleared, but the spawner waits for entry", "onRoomEntry", false, false, true, false},
        {"its room entered, but the spawner waits for the fight", "onEnemiesDefeated", false, true, false,
         false},
        {"its room cleared", "onEnemiesDefeated", false, false, true, true},
    };
    // A chance of zero always fails, as the lowest roll is 1. This room serves as the other room
    // in the table and as the failed attempt at the end.
    StandaloneRoom& other =
        RoomWith(SpawnerJson("onRoomEntry", "atSpawnerPosition", R"("min": 0, "max": 0)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneRoom& room =
            RoomWith(SpawnerJson(c.event, "atSpawnerPosition", R"("min": 100, "max": 100)"));
        if (c.enterOther) StaticEventHandler::CallRoomChangedEvent(&other.room);
        if (c.enter) StaticEventHandler::CallRoomChangedEvent(&room.room);
        if (c.defeat) StaticEventHandler::CallRoomEnemiesDefeatedEvent(&room.room);
        EXPECT_EQ(SpawnerOf(room)->chestSpawned, c.attempted);
        Chest* chest = ChestOf(room);
        EXPECT_EQ(chest != nullptr, c.attempted);
        if (chest) {
            // At the spawner's own cell; usable at once after entry, after its fade-in after a fight.
            EXPECT_EQ(chest->transform().position(), SpawnerOf(room)->transform().position());
            bool materializes = std::string(c.event) == "onEnemiesDefeated";
            EXPECT_EQ(chest->isEnabled, !materializes);
            // Long enough for the fade-in to end. A chest that was usable from the start must
            // still be so.
            Frames(3 * kSecond + 2);
            EXPECT_TRUE(chest->isEnabled);
        }
    }

    // A failed roll ends the spawner's part too: entering again makes no chest.
    StaticEventHandler::CallRoomChangedEvent(&other.room);
    // The flag records that the attempt was made, not that a chest came of it.
    ASSERT_TRUE(SpawnerOf(other)->chestSpawned);
    // With the level's entry gone the default range decides, and at 100 no roll could miss. A
    // second attempt would therefore surely leave a chest, so finding none proves that none was
    // made.
    SpawnerOf(other)->chestSpawnChanceByLevelList.clear();
    SpawnerOf(other)->chestSpawnChanceMin = SpawnerOf(other)->chestSpawnChanceMax = 100;
    StaticEventHandler::CallRoomChangedEvent(&other.room);
    EXPECT_EQ(ChestOf(other), nullptr);
}

// The spawner asks for the player's position, but the room has no spawn cell to choose from, so
// the chest falls back to the spawner's place without any offset.
TEST_F(ChestSpawnerTest, InARoomWithoutSpawnCellsTheChestStandsAtTheSpawner) {
    StandaloneRoom& room =
        RoomWith(SpawnerJson("onRoomEntry", "atPlayerPosition", R"("min": 100, "max": 100)"), {});
    StaticEventHandler::CallRoomChangedEvent(&room.room);
    Chest* chest = ChestOf(room);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->transform().position(), SpawnerOf(room)->transform().position());
    // The centre of cell (2, 2), given as numbers so that a spawner and chest misplaced together
    // would not pass.
    EXPECT_EQ(chest->transform().position(), (Vector3{2.5f, 2.5f, 0}));
}

TEST_F(ChestSpawnerTest, ReversedRangesAreReportedAndDrawnInOrder) {
    StandaloneRoom& room =
        RoomWith(SpawnerJson("onRoomEntry", "atSpawnerPosition", R"("min": 60, "max": 40)", 30, 20));
    ChestSpawner* spawner = SpawnerOf(room);
    // Set on the component, because the JSON helper fixes this range at 0 to 3.
    spawner->numberOfItemsToSpawnMin = 3;
    spawner->numberOfItemsToSpawnMax = 1;
    std::vector<std::string> problems = spawner->Problems();
    // Only the start of a message is compared, so the wording after it may change freely.
    auto reports = [&](const std::string& start) {
        for (const std::string& p : problems)
            if (p.starts_with(start)) return true;
        return false;
    };
    EXPECT_TRUE(reports("chestSpawnChanceByLevelList[0]: min 60 is above max 40"));
    EXPECT_TRUE(reports("healthSpawnByLevelList[0]: min 30 is above max 20"));
    EXPECT_TRUE(reports("numberOfItemsToSpawn: min 3 is above max 1"));
    // The ammunition range of 40 to 50 is in order and must not be reported.
    EXPECT_FALSE(reports("ammoSpawnByLevelList"));

    for (uint64_t seed = 1; seed <= 64; ++seed) {
        Random::InitState(seed);
        // The range 30 to 20 is drawn as 20 to 30 with the upper end left out, so 20 to 29 can
        // come up.
        int health = spawner->GetHealthPercentToSpawn(1);
        EXPECT_GE(health, 20);
        EXPECT_LT(health, 30);
        int ammo = 0, healthNumber = 0, weapon = 0;
        spawner->GetItemsToSpawn(ammo, healthNumber, weapon);
        // The reversed range 3 to 1 is drawn as 1 to 3, so no seed may give an empty set of items.
        EXPECT_GE(ammo + healthNumber + weapon, 1);
    }
}

}  // namespace
}  // namespace mh
