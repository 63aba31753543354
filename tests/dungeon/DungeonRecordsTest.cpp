// The plain records of the dungeon: graph lookups, a room's enemy count and spawn parameters by level,
// and the weighted pick by level that room templates carry.

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "dungeon/DungeonFixtures.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/RandomSpawnableObject.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Random.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using DungeonRecords = test::WorldTest;

// Two nodes share the id c and two share the Entrance type, so the test pins down which one each
// lookup settles on. The lookups must return pointers into roomNodeList itself, since the
// expectations compare addresses.
TEST_F(DungeonRecords, GraphLookupsByTypeAndId) {
    WriteAsset("data/dungeon/graphs/G.json", R"({
      "roomNodeTypeList": "data/dungeon/RoomNodeTypeList.json",
      "roomNodeList": [
        { "id": "a", "roomNodeType": "data/dungeon/types/Entrance.json", "childRoomNodeIDList": ["b", "ghost", "c"] },
        { "id": "b", "roomNodeType": "data/dungeon/types/Entrance.json", "parentRoomNodeIDList": ["a"] },
        { "id": "c", "roomNodeType": "data/dungeon/types/SmallRoom.json", "parentRoomNodeIDList": ["a"] },
        { "id": "c", "roomNodeType": "data/dungeon/types/LargeRoom.json", "parentRoomNodeIDList": ["a"] } ] })");
    const auto* graph = Assets::Load<RoomNodeGraphSO>("data/dungeon/graphs/G.json");
    ASSERT_NE(graph, nullptr);
    // Types are compared by address below: loading a path again has to give the same object that
    // the graph's nodes point to.
    const auto* entrance = Assets::Load<RoomNodeTypeSO>("data/dungeon/types/Entrance.json");
    const auto* large = Assets::Load<RoomNodeTypeSO>("data/dungeon/types/LargeRoom.json");

    EXPECT_EQ(graph->GetRoomNode(entrance), &graph->roomNodeList[0]);  // the earlier of two
    EXPECT_EQ(graph->GetRoomNode("c"), &graph->roomNodeList[3]);       // a repeated id: the later wins
    EXPECT_EQ(graph->GetRoomNode("c")->roomNodeType, large);
    EXPECT_EQ(graph->GetRoomNode("nobody"), nullptr);
    std::vector<const RoomNodeSO*> children;
    for (const RoomNodeSO* c : graph->GetChildRoomNodes(graph->roomNodeList[0]))
        children.push_back(c);
    // The id ghost names no node but keeps its place as a null, so code that walks the children
    // has to test each pointer.
    EXPECT_THAT(children, testing::ElementsAre(&graph->roomNodeList[1], nullptr, &graph->roomNodeList[3]));
    // Node b leaves childRoomNodeIDList out of its JSON, which has to read as an empty list.
    EXPECT_TRUE(std::ranges::empty(graph->GetChildRoomNodes(graph->roomNodeList[1])));
    for (const RoomNodeSO& n : graph->roomNodeList)
        EXPECT_EQ(n.roomNodeGraph, graph);
}

// The upper limit is exclusive unless it equals the lower one: 2 to 5 draws 2, 3 or 4, while 3 to
// 3 still gives 3.
TEST_F(DungeonRecords, EnemyCountIsAFreshDrawFromTheFirstParametersOfThatLevel) {
    // Both levels stay empty: entries are told apart by the address of their level alone.
    DungeonLevelSO level, other;
    auto params = [](const DungeonLevelSO* l, int min, int max) {
        RoomEnemySpawnParameters p;
        p.dungeonLevel = l;
        p.minTotalEnemiesToSpawn = min;
        p.maxTotalEnemiesToSpawn = max;
        return p;
    };
    struct Case {
        const char* name;
        std::vector<RoomEnemySpawnParameters> list;
        std::set<int> counts;  // every count seen over many draws
    } cases[] = {
        {"2 to 5 never gives 5", {params(&level, 2, 5)}, {2, 3, 4}},
        {"3 to 3 gives 3", {params(&level, 3, 3)}, {3}},
        {"the first entry of the level wins",
         {params(&other, 9, 10), params(&level, 1, 2), params(&level, 7, 8)},
         {1}},
        {"no entry for the level gives 0", {params(&other, 4, 6)}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Room room;
        room.roomLevelEnemySpawnParametersList = c.list;
        std::set<int> seen;
        // Enough draws that a count within the range is all but sure to turn up; one draw outside
        // it already makes the sets differ.
        for (int i = 0; i < 300; ++i)
            seen.insert(room.GetNumberOfEnemiesToSpawn(&level));
        EXPECT_EQ(seen, c.counts);
        const RoomEnemySpawnParameters* found = room.GetRoomEnemySpawnParameters(&level);
        // The set {0} marks the case without an entry for the level, where the lookup has to give
        // null instead of some other level's entry.
        if (c.counts == std::set<int>{0}) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->dungeonLevel, &level);
            // Compares addresses, so it holds only while the room's list refers to the entries of
            // c.list and does not copy them. It also tells the first entry of the level, 1 to 2,
            // from the later 7 to 8.
            EXPECT_EQ(found, &*std::find_if(c.list.begin(), c.list.end(),
                                            [&](auto& p) { return p.dungeonLevel == &level; }));
        }
    }
}

// Each choice takes as many whole numbers as its ratio, starting after the previous choice's last
// one. A 2 and B 3 give 0 to 1 and 2 to 4, so a draw from 0 to 4 picks A twice in five.
TEST_F(DungeonRecords, WeightedPickNumbersTheRatiosOfTheLevelOnAcrossItsRows) {
    DungeonLevelSO level, other;
    EnemyDetailsSO a, b, c;
    using Row = SpawnableObjectsByLevel<EnemyDetailsSO>;
    struct Case {
        const char* name;
        std::vector<Row> table;
        // A ratio of 0 gives the empty interval 0 to -1 and leaves the next choice to start at 0.
        // Without a row for the level there are no intervals, and the pick is null.
        std::vector<std::pair<int, int>> intervals;  // low, high per choice taken in
        std::set<const EnemyDetailsSO*> picks;
    } cases[] = {
        {"A 2, B 3", {Row{&level, {{&a, 2}, {&b, 3}}}}, {{0, 1}, {2, 4}}, {&a, &b}},
        {"two rows of the level",
         {Row{&level, {{&a, 1}}}, Row{&level, {{&b, 1}}}},
         {{0, 0}, {1, 1}},
         {&a, &b}},
        {"a ratio of 0 is never picked", {Row{&level, {{&a, 0}, {&b, 4}}}}, {{0, -1}, {0, 3}}, {&b}},
        {"rows of another level are skipped",
         {Row{&other, {{&c, 5}}}, Row{&level, {{&a, 1}}}},
         {{0, 0}},
         {&a}},
        {"no row for the level", {Row{&other, {{&c, 5}}}}, {}, {nullptr}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RandomSpawnableObject<EnemyDetailsSO> picker(k.table);
        std::set<const EnemyDetailsSO*> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(picker.GetItem(&level));
        EXPECT_EQ(seen, k.picks);
        std::vector<std::pair<int, int>> intervals;
        // Read after 200 picks, so the list has to start afresh on each call: if it only grew, A
        // and B would have left 400 intervals here and not two.
        for (const auto& cb : picker.chanceBoundariesList)
            intervals.emplace_back(cb.lowBoundaryValue, cb.highBoundaryValue);
        EXPECT_EQ(intervals, k.intervals);
    }
}

}  // namespace
}  // namespace mh
