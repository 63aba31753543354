// murkhold validate over enemy content of the test's own: a level whose fighting rooms each miss one thing
// a fight needs, and enemy kinds the spawner could not make or kill.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Validate.h"
#include "dungeon/DungeonTools.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using nlohmann::json;

// The same path is where WriteLevel puts the level and what every spawn table, enemy table and the
// Hollow health row below name as their dungeonLevel, so a change here moves them all together.
constexpr const char* kLevel = "data/dungeon/levels/TestLevel.json";

// Each Room call writes one template and notes its path, and WriteLevel lists the noted paths in
// the level. WriteLevel therefore has to follow the last Room call and come before the validator
// runs, or a room would belong to no level and produce no finding.
class EnemyValidateTest : public test::WorldTest {
protected:
    // A copy of a real room template with the test's own tables, for the test level.
    void Room(const std::string& name, const std::string& spawnParameters, const std::string& enemies,
              bool spawnCells = true) {
        // The template is read straight from the source assets. If it cannot be opened the text
        // stays empty and json::parse throws, so the test fails instead of going on with an empty
        // map.
        std::ifstream in(std::string(MURKHOLD_SOURCE_ASSETS) + "/rooms/SmallRoom_A.tmj");
        std::stringstream text;
        text << in.rdbuf();
        json map = json::parse(text.str());
        // Only properties the template already has are overwritten; none is added. Both tables go
        // in as strings, that is, JSON text inside a JSON value, and an empty string stands for a
        // room without the table.
        for (json& p : map["properties"]) {
            // Each copy gets an id of its own, such as test-Good, instead of sharing that of
            // SmallRoom_A.
            if (p["name"] == "guid") p["value"] = "test-" + name;
            if (p["name"] == "roomEnemySpawnParameters") p["value"] = spawnParameters;
            if (p["name"] == "enemiesByLevel") p["value"] = enemies;
        }
        if (!spawnCells)
            for (json& layer : map["layers"])
                if (layer.contains("objects")) {
                    // Starts as an array, so a layer that held only spawn objects ends up with an
                    // empty list and not with null. Gathering the survivors also avoids erasing
                    // from the list while the loop walks it.
                    json kept = json::array();
                    for (const json& o : layer["objects"])
                        if (o["type"] != "spawn") kept.push_back(o);
                    layer["objects"] = kept;
                }
        WriteAsset("rooms/" + name + ".tmj", map.dump(1));
        rooms.push_back("rooms/" + name + ".tmj");
    }
    // The maximum concurrency of 3 and the interval of 1 to 2 are fixed, so a room can only go
    // wrong through the three arguments. Parameters(2, 4, 0) gives 2 to 4 enemies with a
    // concurrency of 0 to 3.
    static std::string Parameters(int minTotal, int maxTotal, int minConcurrent) {
        return R"([{"dungeonLevel":")" + std::string(kLevel) + R"(","minTotalEnemiesToSpawn":)" +
               std::to_string(minTotal) + R"(,"maxTotalEnemiesToSpawn":)" + std::to_string(maxTotal) +
               R"(,"minConcurrentEnemies":)" + std::to_string(minConcurrent) +
               R"(,"maxConcurrentEnemies":3,"minSpawnInterval":1,"maxSpawnInterval":2}])";
    }
    // One level with one enemy: the ratio given is the whole weight of the table, so 0 or less
    // leaves nothing to pick.
    static std::string Table(const std::string& enemy, int ratio) {
        return R"([{"dungeonLevel":")" + std::string(kLevel) +
               R"(","spawnableObjectRatioList":[{"dungeonObject":")" + enemy + R"(","ratio":)" +
               std::to_string(ratio) + "}]}]";
    }
    void WriteLevel() {
        // In nlohmann's brace lists, pairs that begin with a string become an object. json::array
        // marks the places where a list is meant, even one with a single element.
        json level = {{"levelName", "Test"},
                      {"musicTrackList",
                       json::array({{{"role", "ambient"}, {"musicTrack", "data/music/Level1Ambient.json"}},
                                    {{"role", "battle"}, {"musicTrack", "data/music/Level1Battle.json"}}})},
                      {"roomTemplateList", json::array({"rooms/Entrance.tmj"})},
                      {"roomNodeGraphList", json::array({"data/dungeon/graphs/Level1_LongDrain.json"})}};
        for (const std::string& r : rooms)
            level["roomTemplateList"].push_back(r);
        WriteAsset(kLevel, level.dump(1));
    }
    // The findings that mention the fragment.
    static std::vector<std::string> About(const std::vector<std::string>& findings,
                                          const std::string& fragment) {
        // Calls can be nested to require two fragments at once: the inner call keeps the findings
        // on one file, the outer those of them that give the expected reason.
        std::vector<std::string> out;
        for (const std::string& f : findings)
            if (f.find(fragment) != std::string::npos) out.push_back(f);
        return out;
    }

    // Filled by Room and read by WriteLevel. It starts empty in each test, since gtest builds a
    // new fixture for every one.
    std::vector<std::string> rooms;
};

// Good is the control, and every other room departs from it in one argument, so each finding has a
// single cause.
TEST_F(EnemyValidateTest,
       EveryFightingRoomOfEveryLevelCanSpawnAndItsTablesNameEnemiesThatCanBeMadeAndKilled) {
    const std::string slime = "data/enemies/Slime.json";
    // Found in data/enemies/ (the scratch folder's own, which stands for the real one): no DestroyedEvent
    // and a health of 0. Its movement file beside it is not an enemy.
    WriteAsset("templates/testHollow.json", R"({ "name": "Hollow",
        "components": [ { "type": "HealthEvent" }, { "type": "Health" }, { "type": "Enemy" } ] })");
    WriteAsset("data/enemies/Hollow.json", std::string(R"({ "enemyName": "Hollow",
        "enemyPrefab": "templates/testHollow.json",
        "enemyHealthDetailsArray": [ { "dungeonLevel": ")") +
                                               kLevel + R"(", "enemyHealthAmount": 0 } ] })");
    WriteAsset("data/enemies/HollowMovement.json", R"({ "moveSpeed": 3 })");
    // Named only by a table: no template at all.
    WriteAsset("data/extra/Nobody.json", R"({ "enemyName": "Nobody" })");

    Room("Good", Parameters(2, 4, 1), Table(slime, 3));
    Room("NoParameters", "", Table(slime, 3));
    // A total from 0 to 1 is expected to count as never giving an enemy: the upper bound is not
    // itself drawn, which leaves only 0.
    Room("NeverAnEnemy", Parameters(0, 1, 1), Table(slime, 3));
    // A minimum of 0 is a finding even though the maximum of 3 would allow higher draws.
    Room("NoConcurrency", Parameters(2, 4, 0), Table(slime, 3));
    Room("NoSpawnCells", Parameters(2, 4, 1), Table(slime, 3), false);
    Room("NothingToPick", Parameters(2, 4, 1), Table(slime, 0));
    Room("NegativeRatio", Parameters(2, 4, 1), Table(slime, -2));
    // The room itself is sound; the finding is expected under the enemy's file, not under the
    // room's.
    Room("NamesNobody", Parameters(2, 4, 1), Table("data/extra/Nobody.json", 1));
    WriteLevel();

    std::vector<std::string> findings = ValidateEnemyContent();
    std::string all;
    for (const std::string& f : findings)
        all += f + "\n";

    // Hollow has two rows because one file must give two separate findings.
    struct Case {
        const char* about;
        const char* says;
    } cases[] = {
        {"rooms/NoParameters.tmj in ", "has no roomEnemySpawnParameters for the level"},
        {"rooms/NeverAnEnemy.tmj in ", "never give an enemy"},
        {"rooms/NoConcurrency.tmj in ", "minConcurrentEnemies must be at least 1"},
        {"rooms/NoSpawnCells.tmj in ", "has no spawn cells"},
        {"rooms/NothingToPick.tmj in ", "offers no enemy for the level"},
        {"rooms/NegativeRatio.tmj in ", "offers no enemy for the level"},
        {"data/extra/Nobody.json: ", "has no enemyPrefab"},
        {"data/enemies/Hollow.json: ", "has no DestroyedEvent"},
        {"data/enemies/Hollow.json: ", "enemyHealthAmount for "},
    };
    for (const Case& c : cases) {
        // Exactly one, so a finding reported twice fails as well as a missing one.
        EXPECT_EQ(About(About(findings, c.about), c.says).size(), 1u) << c.about << c.says << "\n" << all;
    }
    EXPECT_EQ(About(findings, "rooms/Good.tmj").size(), 0u) << all;
    EXPECT_EQ(About(findings, "Entrance").size(), 0u) << all;
    EXPECT_EQ(About(findings, "HollowMovement").size(), 0u) << all;
    // Nine rows, nine findings: with each row matched once above, a finding that no row foresees
    // makes the total too high.
    EXPECT_EQ(findings.size(), std::size(cases)) << all;

    // The dungeon part reports the negative ratio itself (the spawner plays it as 0).
    std::vector<std::string> dungeon = ValidateDungeonContent();
    EXPECT_EQ(About(About(dungeon, "rooms/NegativeRatio.tmj"), "ratio is below 0").size(), 1u);
}

TEST_F(EnemyValidateTest, TheGamesOwnEnemiesAndRoomsHaveNoFindings) {
    // Each finding becomes a failure with its own text, so a single run names them all.
    std::vector<std::string> findings = ValidateEnemyContent();
    for (const std::string& f : findings)
        ADD_FAILURE() << f;
}

}  // namespace
}  // namespace mh
