// murkhold validate over broken levels, graphs and room templates: one line per finding, naming the file
// and the node or doorway.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "dungeon/DungeonFixtures.h"
#include "dungeon/DungeonTools.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using nlohmann::json;
using test::FixtureNode;
using test::FixtureRoom;
using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;

// Helpers that write a room or graph fixture to the path its name gives. The names carry meaning:
// a fixture called Broken... is expected to be reported, and the test fails on a finding that
// lacks that word.
class DungeonValidation : public test::WorldTest {
protected:
    // The patch runs on the parsed map just before it is written, which allows damage that
    // FixtureRoom cannot describe or that RoomMap would avoid, such as a copy block too far to the
    // right.
    void Room(const std::string& name, FixtureRoom room, const std::function<void(json&)>& patch = nullptr) {
        json map = json::parse(test::RoomMap(room));
        if (patch) patch(map);
        WriteAsset("rooms/" + name + ".tmj", map.dump());
    }
    void Graph(const std::string& name, const std::vector<FixtureNode>& nodes) {
        WriteAsset("data/dungeon/graphs/" + name + ".json", test::GraphJson(nodes));
    }
    // Cells run from 0 to 4 both ways, so a north doorway belongs at y 4 and a south one at y 0.
    static FixtureRoom Small(const std::string& guid, std::vector<test::FixtureDoorway> doorways,
                             std::vector<Vector2Int> spawns = {}) {
        return {guid, "SmallRoom", 5, 5, std::move(doorways), std::move(spawns), ""};
    }
};

// Each broken fixture carries a fault of its own, and the whole content is validated in one go, so
// the findings also show that one bad file does not stop the others from being checked.
TEST_F(DungeonValidation, ReportsEveryBrokenFileAndPassesTheGoodOnes) {
    Graph("BrokenNoEntrance", {{"a", "SmallRoom", {}}});
    Graph("BrokenTwoEntrances", {{"e1", "Entrance", {"e2"}}, {"e2", "Entrance", {}}});
    Graph("BrokenGhostChild", {{"e", "Entrance", {"ghost"}}});
    // Both a and b list c, so GraphJson gives c two parents.
    Graph("BrokenNotATree", {{"e", "Entrance", {"a", "b"}},
                             {"a", "Corridor", {"c"}},
                             {"b", "Corridor", {"c"}},
                             {"c", "SmallRoom", {}}});
    Graph("BrokenCorridors", {{"e", "Entrance", {"c1", "c2", "c3", "c4"}},
                              {"c1", "Corridor", {}},
                              {"c2", "Corridor", {}},
                              {"c3", "Corridor", {}},
                              {"c4", "Corridor", {}}});
    Graph("BrokenUnreachable", {{"e", "Entrance", {}}, {"lost", "SmallRoom", {}}});
    Graph("Fine", {{"e", "Entrance", {"c"}}, {"c", "Corridor", {"s"}}, {"s", "SmallRoom", {}}});

    // The north edge of this room is y 4: a doorway at (2, 2) is inside the map but off the edge,
    // while (2, 7) is not in the map at all.
    Room("BrokenInland", Small("inland", {{{2, 2}, "north"}}));
    Room("BrokenOutside", Small("outside", {{{2, 7}, "north"}}));
    // The last layer holds the objects, its first object is the doorway, and property 2 is copyX.
    // Copying column 4 would fill column 5, one past the last column, hence the rectangle (4, 4)
    // to (5, 4) in the message.
    Room("BrokenCopy", Small("copy", {{{2, 4}, "north"}}),
         [](json& m) { m["layers"].back()["objects"][0]["properties"][2]["value"] = 4; });
    // Cell (2, 2) is floor, while (0, 2) lies on the border, where RoomMap puts a collision tile.
    Room("BrokenSpawn", Small("spawn", {{{2, 4}, "north"}}, {{2, 2}, {0, 2}}));
    // Two rooms with one guid: the finding is expected against B and has to name A.
    Room("BrokenTwinA", Small("twin", {{{2, 4}, "north"}}));
    Room("BrokenTwinB", Small("twin", {{{2, 4}, "north"}}));
    WriteAsset("templates/rooms/Plain.json", R"({ "name": "Plain" })");
    Room("BrokenPrefab", Small("prefab", {{{2, 4}, "north"}}),
         [](json& m) { m["properties"][2]["value"] = "templates/rooms/Plain.json"; });
    Room("BrokenCorridorNS", {"ns", "CorridorNS", 5, 5, {{{2, 4}, "north"}}, {}, ""});
    // Property 1 of the map is roomNodeType.
    Room("BrokenType", Small("type", {{{2, 4}, "north"}}),
         [](json& m) { m["properties"][1]["value"] = "data/dungeon/types/Nothing.json"; });
    // Written directly, because Room would have to parse the text first.
    WriteAsset("rooms/BrokenJson.tmj", "{ \"width\": ");
    Room("FineSmall", Small("fine-small", {{{2, 0}, "south"}}, {{2, 2}}));

    auto level = [&](const std::string& name, const std::vector<std::string>& rooms,
                     const std::vector<std::string>& graphs) {
        WriteAsset("data/dungeon/levels/" + name + ".json", test::LevelJson(name, rooms, graphs));
    };
    level("BrokenNoGraphs", {"rooms/FineSmall.tmj"}, {});
    // The graph Fine has a corridor node c, but the level offers only a small room, so nothing can
    // fill the corridor.
    level("BrokenNoTemplate", {"rooms/FineSmall.tmj"}, {"data/dungeon/graphs/Fine.json"});
    level("BrokenMissingRoom", {"rooms/Nothing.tmj"}, {"data/dungeon/graphs/Fine.json"});

    std::vector<std::string> findings = ValidateDungeonContent();
    struct Expected {
        const char* file;
        const char* message;
    } expected[] = {
        {"graphs/BrokenNoEntrance.json", "has no entrance node"},
        {"graphs/BrokenTwoEntrances.json", "node e2: a second entrance node"},
        {"graphs/BrokenGhostChild.json", "node e: child id ghost names no node"},
        {"graphs/BrokenNotATree.json", "node c: listed as a child by a, b: the graph is not a tree"},
        {"graphs/BrokenCorridors.json", "node e: leads to 4 corridors"},
        {"graphs/BrokenUnreachable.json", "node lost: no node lists it as a child"},
        {"rooms/BrokenInland.tmj", "north doorway at (2, 2): is not on the room's north edge"},
        {"rooms/BrokenOutside.tmj", "north doorway at (2, 7): lies outside the room's bounds"},
        {"rooms/BrokenCopy.tmj", "copy rectangle (4, 4) to (5, 4) reaches outside the map"},
        {"rooms/BrokenSpawn.tmj", "spawn cell (0, 2) is not on walkable floor"},
        {"rooms/BrokenTwinB.tmj", "is also the guid of rooms/BrokenTwinA.tmj"},
        {"rooms/BrokenPrefab.tmj", "templates/rooms/Plain.json has no InstantiatedRoom"},
        {"rooms/BrokenCorridorNS.tmj", "needs a north and a south doorway"},
        {"rooms/BrokenType.tmj", "data/dungeon/types/Nothing.json"},
        {"rooms/BrokenJson.tmj", "not valid JSON"},
        {"levels/BrokenNoGraphs.json", "has no room node graphs"},
        {"levels/BrokenNoTemplate.json",
         "node c: the level has no room template of type north-south corridor"},
        {"levels/BrokenMissingRoom.json", "rooms/Nothing.tmj"},
    };
    // File and message must meet in a single finding; a message reported against another file does
    // not count. Further findings about the broken files are allowed.
    for (const Expected& e : expected)
        EXPECT_THAT(findings, Contains(AllOf(HasSubstr(e.file), HasSubstr(e.message)))) << e.file;
    // The game's content and the fine fixtures give no finding; the spawn cell on floor is fine too.
    for (const std::string& f : findings)
        EXPECT_THAT(f, HasSubstr("Broken"));
    // This cell is a spawn in BrokenSpawn too, whose findings pass the check on names above, so it
    // needs a check of its own.
    EXPECT_THAT(findings, testing::Not(Contains(HasSubstr("spawn cell (2, 2)"))));

    testing::internal::CaptureStdout();
    int status = RunValidateCommand();
    // The capture ends before the expectations run, so that their own output is not swallowed.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(status, 0);
    // The line break in the expected text makes sure that the finding ends there and takes up the
    // rest of its line.
    EXPECT_THAT(out, HasSubstr("rooms/BrokenSpawn.tmj: spawn cell (0, 2) is not on walkable floor\n"));
}

}  // namespace
}  // namespace mh
