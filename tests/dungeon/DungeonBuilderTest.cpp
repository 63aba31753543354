/*
 * Feeds the dungeon builder small room maps, graphs and levels written as assets by each test,
 * then checks what GenerateDungeon leaves behind: room bounds, doorway flags, attempt counts, room
 * entities and log lines. The choice of doorway is random, so tests that depend on it loop over
 * seeds and reset the generator before each build. A few tests use the game's own first level
 * instead of fixtures. The node type tests write the resources record before they create a
 * builder, since the builder has its type list as soon as it is added.
 */
#include "dungeon/DungeonBuilder.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

#include "dungeon/DungeonFixtures.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomNodeTypeListSO.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Random.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::FixtureDoorway;
using test::FixtureNode;
using test::FixtureRoom;

constexpr const char* kBuildFailed = "Couldn't build dungeon from specified rooms and node graphs";

class DungeonBuilderTest : public test::WorldTest {
protected:
    // The callback records the address of the room the builder announces. That room lives in the
    // builder's dictionary, so compare the pointer only with rooms of the same build.
    DungeonBuilderTest() {
        builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
        builder->setCurrentRoom = [this](Room& room) { currentRoom = &room; };
    }

    // Writes rooms/<name>.tmj and returns its asset path.
    std::string WriteRoom(const std::string& name, const std::string& guid, const std::string& type,
                          int width, int height, std::vector<FixtureDoorway> doorways) {
        FixtureRoom room;
        room.guid = guid;
        room.type = type;
        room.width = width;
        room.height = height;
        room.doorways = std::move(doorways);
        std::string path = "rooms/" + name + ".tmj";
        WriteAsset(path, test::RoomMap(room));
        return path;
    }
    std::string Graph(const std::string& name, const std::vector<FixtureNode>& nodes) {
        std::string path = "data/dungeon/graphs/" + name + ".json";
        WriteAsset(path, test::GraphJson(nodes));
        return path;
    }
    // The counter gives every level written by a test its own path, so a later level does not
    // overwrite an earlier one.
    std::string LevelPath(const std::vector<std::string>& rooms, const std::vector<std::string>& graphs) {
        std::string path = "data/dungeon/levels/Fixture" + std::to_string(levelCount++) + ".json";
        WriteAsset(path, test::LevelJson("Fixture", rooms, graphs));
        return path;
    }
    const DungeonLevelSO* Level(const std::vector<std::string>& rooms,
                                const std::vector<std::string>& graphs) {
        return Assets::Load<DungeonLevelSO>(LevelPath(rooms, graphs));
    }

    mh::Room& RoomOf(const std::string& id) {
        mh::Room* r = builder->GetRoomByRoomID(id);
        EXPECT_NE(r, nullptr) << id;
        return *r;
    }
    // The cell is in the template's coordinates, not the dungeon's: a doorway keeps its template
    // position wherever its room is placed.
    static const Doorway& DoorwayAt(const mh::Room& room, Vector2Int cell) {
        for (const Doorway& d : room.doorWayList)
            if (d.position == cell) return d;
        ADD_FAILURE() << "no doorway at " << cell.x << ", " << cell.y;
        return room.doorWayList.front();
    }

    DungeonBuilder* builder = nullptr;
    mh::Room* currentRoom = nullptr;
    int levelCount = 0;
};

TEST_F(DungeonBuilderTest, ASingleEntranceBuildsOneRoomAtItsTemplateCellsOnTheFirstAttempt) {
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 7, 6, {{{3, 5}, "north"}});
    const DungeonLevelSO* level = Level({entrance}, {Graph("One", {{"entrance", "Entrance", {}}})});

    ASSERT_TRUE(builder->GenerateDungeon(level));
    EXPECT_EQ(builder->buildAttemptCount, 1);
    ASSERT_EQ(builder->dungeonBuilderRoomDictionary.size(), 1u);
    mh::Room& room = RoomOf("entrance");
    EXPECT_EQ(room.lowerBounds, Vector2Int(0, 0));
    // Upper bounds are inclusive, so a room 7 wide and 6 high that starts at (0, 0) ends at (6,
    // 5).
    EXPECT_EQ(room.upperBounds, Vector2Int(6, 5));
    EXPECT_EQ(room.parentRoomID, "");
    EXPECT_TRUE(room.isPreviouslyVisited);
    EXPECT_TRUE(room.isClearedOfEnemies);  // no spawn parameters for the level
    EXPECT_EQ(currentRoom, &room);
    // The room's entity: a child of the builder at the room's offset, its InstantiatedRoom tied to the room.
    InstantiatedRoom* instantiated = room.instantiatedRoom.Get();
    ASSERT_NE(instantiated, nullptr);
    EXPECT_EQ(instantiated->room, &room);
    EXPECT_EQ(instantiated->entity().parent(), &builder->entity());
    // The offset is the room's lower bounds minus its template's lower bounds, which is zero for
    // an entrance left on its template cells.
    EXPECT_EQ(instantiated->transform().position(), Vector3(0, 0, 0));
    EXPECT_FALSE(log.Contains(LogLevel::Error, kBuildFailed));
}

// The entrance has two north doorways five cells apart, and two rooms hang off them through their single
// south doorway. Five cells wide they sit side by side on neighbouring columns; six wide they would share a
// column, which counts as overlapping, so the layout can never be built.
TEST_F(DungeonBuilderTest, RoomsOverlapWhenTheyShareAColumnButNotOnNeighbouringColumns) {
    // The small room's doorway is in its column 1, so below doorways 2 and 7 its copies start at
    // columns 1 and 6. Five wide they cover 1 to 5 and 6 to 10; six wide they cover 1 to 6 and 6
    // to 11 and share column 6.
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 11, 5, {{{2, 4}, "north"}, {{7, 4}, "north"}});
    for (int width : {5, 6}) {
        SCOPED_TRACE(width);
        // The width goes into both the name and the guid, so the second round gets a template of
        // its own instead of rewriting the first one's file.
        auto small = WriteRoom("Small" + std::to_string(width), "s" + std::to_string(width), "SmallRoom",
                               width, 4, {{{1, 0}, "south"}});
        const DungeonLevelSO* level = Level(
            {entrance, small},
            {Graph("Twins",
                   {{"entrance", "Entrance", {"a", "b"}}, {"a", "SmallRoom", {}}, {"b", "SmallRoom", {}}})});
        bool built = builder->GenerateDungeon(level);
        if (width == 6) {
            EXPECT_FALSE(built);
            // There is no finished layout to inspect after a failed build, so the checks below are
            // for width 5 only.
            continue;
        }
        ASSERT_TRUE(built);
        mh::Room& a = RoomOf("a");
        mh::Room& b = RoomOf("b");
        // Either node may take either doorway, so the rooms are told apart by position and not by
        // id.
        const mh::Room& left = a.lowerBounds.x < b.lowerBounds.x ? a : b;
        // Comparing addresses picks whichever room was not chosen as the left one.
        const mh::Room& right = &left == &a ? b : a;
        EXPECT_EQ(left.upperBounds.x + 1, right.lowerBounds.x);
        EXPECT_EQ(left.lowerBounds.y, 5);  // right above the entrance's top row
    }
}

TEST_F(DungeonBuilderTest, ACorridorTakesTheCorridorTypeOfTheParentDoorwaysAxis) {
    // One doorway on each side lets a single entrance exercise all four directions. The graph asks
    // for a plain Corridor, and the builder has to turn that into the north-south or the east-west
    // type.
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 9, 9,
                              {{{4, 8}, "north"}, {{8, 4}, "east"}, {{4, 0}, "south"}, {{0, 4}, "west"}});
    auto ns = WriteRoom("NS", "ns", "CorridorNS", 5, 6, {{{2, 5}, "north"}, {{2, 0}, "south"}});
    auto ew = WriteRoom("EW", "ew", "CorridorEW", 6, 5, {{{0, 2}, "west"}, {{5, 2}, "east"}});
    const DungeonLevelSO* level =
        Level({entrance, ns, ew}, {Graph("Hall", {{"entrance", "Entrance", {"c"}}, {"c", "Corridor", {}}})});
    std::set<Orientation> seen;
    // Each seed may pick another doorway. The 40 seeds have to be enough for all four to turn up,
    // as the check on the set after the loop demands.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Random::InitState(seed);
        ASSERT_TRUE(builder->GenerateDungeon(level));
        // The entrance has a single child, so no more than one of its doorways is connected and
        // the loop below finds that one.
        Orientation used = Orientation::none;
        for (const Doorway& d : RoomOf("entrance").doorWayList)
            if (d.isConnected) used = d.orientation;
        seen.insert(used);
        // The room carries the resolved corridor type, not the plain Corridor type named in the
        // graph.
        const RoomNodeTypeSO* type = RoomOf("c").roomNodeType;
        bool northSouth = used == Orientation::north || used == Orientation::south;
        EXPECT_EQ(type->isCorridorNS, northSouth) << "seed " << seed;
        EXPECT_EQ(type->isCorridorEW, !northSouth) << "seed " << seed;
    }
    EXPECT_EQ(seen.size(), 4u);  // every doorway of the entrance got its turn
}

TEST_F(DungeonBuilderTest, TheFirstDoorwayFacingTheParentJoinsEvenWhenALaterOneAlsoFaces) {
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 5, 5, {{{4, 2}, "east"}});
    // Two west doorways face the entrance, at different heights, so the room's final position
    // reveals which one was used. The east doorway comes first in the list to show that list order
    // counts only among doorways that face the parent.
    auto small =
        WriteRoom("Small", "s", "SmallRoom", 6, 8, {{{5, 4}, "east"}, {{0, 6}, "west"}, {{0, 2}, "west"}});
    const DungeonLevelSO* level =
        Level({entrance, small}, {Graph("Pair", {{"entrance", "Entrance", {"s"}}, {"s", "SmallRoom", {}}})});
    ASSERT_TRUE(builder->GenerateDungeon(level));
    mh::Room& room = RoomOf("s");
    // Its west doorway (0, 6) lands at (5, 2), next to the entrance's (4, 2).
    EXPECT_EQ(room.lowerBounds, Vector2Int(5, -4));
    // The lower corner is (5, 2) - (0, 6) = (5, -4), and a room 6 wide and 8 high ends 5 columns
    // and 7 rows further on. Joining through (0, 2) would have put the lower corner at (5, 0).
    EXPECT_EQ(room.upperBounds, Vector2Int(10, 3));
    EXPECT_TRUE(DoorwayAt(room, {0, 6}).isConnected);
    EXPECT_FALSE(DoorwayAt(room, {0, 2}).isConnected);
    // Doorways that were not used stay available, so children of this room could still be attached
    // to them.
    EXPECT_FALSE(DoorwayAt(room, {0, 2}).isUnavailable);
    EXPECT_FALSE(DoorwayAt(room, {5, 4}).isUnavailable);
}

TEST_F(DungeonBuilderTest, AGraphThatCanNeverBePlacedFailsAfterTenGraphsOfA1001AttemptsEach) {
    // The entrance opens only north; the room opens only east and west, so it never faces it.
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 5, 5, {{{2, 4}, "north"}});
    auto small = WriteRoom("Small", "s", "SmallRoom", 5, 5, {{{0, 2}, "west"}, {{4, 2}, "east"}});
    const DungeonLevelSO* level =
        Level({entrance, small}, {Graph("Never", {{"entrance", "Entrance", {"s"}}, {"s", "SmallRoom", {}}})});

    EXPECT_FALSE(builder->GenerateDungeon(level));
    // The level lists a single graph, so all ten picks land on the same one; picking it again
    // still counts as a new graph attempt.
    EXPECT_EQ(builder->graphAttemptCount, 10);
    // The build count runs on across graphs instead of restarting with each: 10 * 1001 = 10010.
    EXPECT_EQ(builder->buildAttemptCount, 10 * 1001);
    // Comparing the whole list proves that the error is logged once for the build, not once per
    // attempt or per graph.
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{kBuildFailed});
    // The map keeps the last attempt's rooms, none of them instantiated; its entrance is the current room.
    ASSERT_EQ(builder->dungeonBuilderRoomDictionary.size(), 1u);
    mh::Room& left = RoomOf("entrance");
    EXPECT_FALSE(left.instantiatedRoom);
    // Unavailable without connected marks a doorway that was tried and led nowhere. A doorway in
    // use carries both flags.
    EXPECT_TRUE(DoorwayAt(left, {2, 4}).isUnavailable);
    EXPECT_FALSE(DoorwayAt(left, {2, 4}).isConnected);
    EXPECT_EQ(currentRoom, &left);
}

// One try through the east doorway fails (the room has no west doorway); the north doorway is still
// offered to the same node and takes it. Only the parent's doorway of the failed try is marked.
TEST_F(DungeonBuilderTest, AFailedPlacementMarksOnlyTheParentDoorway) {
    // The east doorway needs a child doorway facing west, which the small room lacks; the north
    // one needs a south doorway, which it has. Every seed can therefore succeed within a single
    // build attempt, whichever side is tried first.
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 7, 7, {{{3, 6}, "north"}, {{6, 3}, "east"}});
    auto small = WriteRoom("Small", "s", "SmallRoom", 5, 5, {{{2, 0}, "south"}, {{4, 2}, "east"}});
    const DungeonLevelSO* level =
        Level({entrance, small}, {Graph("Pair", {{"entrance", "Entrance", {"s"}}, {"s", "SmallRoom", {}}})});
    int eastTriedFirst = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random::InitState(seed);
        ASSERT_TRUE(builder->GenerateDungeon(level));
        EXPECT_EQ(builder->buildAttemptCount, 1);
        const Doorway& north = DoorwayAt(RoomOf("entrance"), {3, 6});
        const Doorway& east = DoorwayAt(RoomOf("entrance"), {6, 3});
        EXPECT_TRUE(north.isConnected && north.isUnavailable);
        EXPECT_FALSE(east.isConnected);
        // The flag adds 0 or 1. East is marked only when it was tried before north, because once
        // north has taken the only child nothing is left to place.
        eastTriedFirst += east.isUnavailable;
        mh::Room& room = RoomOf("s");
        EXPECT_TRUE(DoorwayAt(room, {2, 0}).isConnected);
        // The child's east doorway stays unmarked even on seeds where the try through the parent's
        // east doorway failed.
        EXPECT_FALSE(DoorwayAt(room, {4, 2}).isConnected || DoorwayAt(room, {4, 2}).isUnavailable);
    }
    // A count strictly between 0 and 20 shows that both orders occurred, so the doorway is drawn
    // at random and the failing path was really exercised.
    EXPECT_GT(eastTriedFirst, 0);
    EXPECT_LT(eastTriedFirst, 20);
    // The template's own doorways never change.
    for (const Doorway& d : Assets::Load<RoomTemplateSO>("rooms/Entrance.tmj")->doorwayList)
        EXPECT_FALSE(d.isConnected || d.isUnavailable);
}

TEST_F(DungeonBuilderTest, ARebuildDestroysTheOldRoomEntitiesBeforePlacingNewOnes) {
    const DungeonLevelSO* level = Assets::Load<DungeonLevelSO>("data/dungeon/levels/Level1.json");
    ASSERT_TRUE(builder->GenerateDungeon(level));
    // Weak handles can be asked after the rebuild whether their entities still exist, where plain
    // pointers would dangle.
    std::vector<Weak<Entity>> old;
    for (mh::Room& room : builder->dungeonBuilderRoomDictionary)
        old.emplace_back(&room.instantiatedRoom->entity());

    ASSERT_TRUE(builder->GenerateDungeon(level));
    // The old entities have to read as gone straight after the rebuild, before Flush is called.
    for (const Weak<Entity>& e : old)
        EXPECT_FALSE(e);
    world.Flush();
    size_t rooms = builder->dungeonBuilderRoomDictionary.size();
    // One child per room means that nothing of the first build is still attached to the builder.
    EXPECT_EQ(builder->entity().transform().childCount(), rooms);
    // The link has to lead to the Room held in the dictionary itself, not to a copy made while the
    // layout was being put together.
    for (mh::Room& room : builder->dungeonBuilderRoomDictionary)
        EXPECT_EQ(room.instantiatedRoom->room, &room);
}

// Authoring faults give their line and a failed build, never a crash.
TEST_F(DungeonBuilderTest, BadInputLogsItsLineAndFailsTheBuild) {
    auto entrance = WriteRoom("Entrance", "e", "Entrance", 5, 5, {{{2, 4}, "north"}});
    auto small = WriteRoom("Small", "s", "SmallRoom", 5, 5, {{{2, 0}, "south"}});
    // Twin has a different path but the same guid as Small. That clash is logged, yet the build
    // goes on and succeeds, the only case in the table that does.
    auto twin = WriteRoom("Twin", "s", "SmallRoom", 5, 5, {{{2, 0}, "south"}});
    auto pair = Graph("Pair", {{"entrance", "Entrance", {"s"}}, {"s", "SmallRoom", {}}});
    auto noEntrance = Graph("NoEntrance", {{"a", "SmallRoom", {"b"}}, {"b", "SmallRoom", {}}});
    auto large = Graph("Large", {{"entrance", "Entrance", {"l"}}, {"l", "LargeRoom", {}}});
    // The entrance names s twice as a child, so the same node is reached along two links and the
    // graph is no tree.
    auto twice = Graph("Twice", {{"entrance", "Entrance", {"s", "s"}}, {"s", "SmallRoom", {}}});
    // The text breks off inside the layers array, so it is not valid JSON.
    WriteAsset("rooms/Damaged.tmj", "{ \"type\": \"map\", \"layers\": [");
    // Levels are held as paths and loaded inside the loop after the log is cleared, so messages
    // logged while loading count for the case as well.
    struct Case {
        const char* name;
        std::string level;
        const char* line;  // expected among the information and error lines
        bool builds;
    } cases[] = {
        {"a level without graphs", LevelPath({entrance, small}, {}), "No room node graphs in list", false},
        {"a graph without an entrance", LevelPath({entrance, small}, {noEntrance}), "No Entrance Node",
         false},
        {"two templates with one guid", LevelPath({entrance, small, twin}, {pair}),
         "Duplicate Room Template Key In ", true},
        {"a node type without templates", LevelPath({entrance, small}, {large}),
         "has no room template of type", false},
        {"a graph that is not a tree", LevelPath({entrance, small}, {twice}), "node s is reached twice",
         false},
        {"a damaged map", LevelPath({entrance, "rooms/Damaged.tmj"}, {pair}), "rooms/Damaged.tmj", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line logged by an earlier case could satisfy a later one.
        log.Clear();
        EXPECT_EQ(builder->GenerateDungeon(Assets::Load<DungeonLevelSO>(c.level)), c.builds);
        bool found = log.Contains(LogLevel::Info, c.line) || log.Contains(LogLevel::Error, c.line);
        EXPECT_TRUE(found) << "missing line: " << c.line;
        // The general failure line must appear exactly when the build fails, so the duplicate guid
        // case must not log it.
        EXPECT_EQ(log.Contains(LogLevel::Error, kBuildFailed), !c.builds);
    }
    // Each fault is said once, not once per attempt.
    log.Clear();
    // Index 3 is the level that asks for a LargeRoom without having a template for one. Keep the
    // index in step when cases are added or reordered.
    builder->GenerateDungeon(Assets::Load<DungeonLevelSO>(cases[3].level));
    // The loop above already built this level once, so the message is given anew for each
    // GenerateDungeon call but only once within it.
    EXPECT_EQ(log.Count(LogLevel::Info), 1u);
    EXPECT_THAT(log.Texts(LogLevel::Info), testing::ElementsAre(testing::HasSubstr("LargeRoom")));
}

// The node types come from GameResources; a record without them leaves a builder that still builds.
class DungeonBuilderNodeTypesTest : public test::WorldTest {
protected:
    // recordFields is a JSON object pasted in as the value of "fields". The record has to be
    // written before the component is added, because the builder's list is already set when
    // AddComponent returns.
    DungeonBuilder* MakeBuilder(const char* recordFields) {
        WriteAsset("resources/GameResources.json", std::string(R"({ "name": "GameResources",
            "components": [ { "type": "GameResources", "fields": )") +
                                                       recordFields + "} ] }");
        return world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    }
};

TEST_F(DungeonBuilderNodeTypesTest, TheBuilderTakesTheRecordsNodeTypeList) {
    // This list holds only the entrance type and has its own path, so it cannot be confused with
    // the list the builder falls back to.
    WriteAsset("data/dungeon/OtherTypes.json", R"({ "list": [ "data/dungeon/types/Entrance.json" ] })");
    DungeonBuilder* builder = MakeBuilder(R"({ "roomNodeTypeList": "data/dungeon/OtherTypes.json" })");
    ASSERT_NE(builder->roomNodeTypeList, nullptr);
    // Both sides are pointers, so the builder must hold the very object that Assets hands out for
    // this path, not an equal copy.
    EXPECT_EQ(builder->roomNodeTypeList, Assets::Load<RoomNodeTypeListSO>("data/dungeon/OtherTypes.json"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "roomNodeTypeList"));
}

TEST_F(DungeonBuilderNodeTypesTest, ARecordWithoutTheListIsLoggedAndTheGamesOwnListIsUsed) {
    DungeonBuilder* builder = MakeBuilder("{}");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GameResources has no roomNodeTypeList"))
        << testing::PrintToString(log.Texts(LogLevel::Info));
    EXPECT_EQ(builder->roomNodeTypeList,
              Assets::Load<RoomNodeTypeListSO>("data/dungeon/RoomNodeTypeList.json"));
    // The fallback has to be usable as well as present, so a real level is built with it.
    EXPECT_TRUE(builder->GenerateDungeon(Assets::Load<DungeonLevelSO>("data/dungeon/levels/Level1.json")));
}

}  // namespace
}  // namespace mh
