// A* over placed rooms, the path tool, and the game's own rooms: every template's spawn cells reach each
// other, and whole levels come up with their rooms in play.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameResources.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/AStar.h"
#include "enemies/PathTool.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/tiles/Tilemap.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/RoomFixtures.h"
#include "rooms/StandaloneRoom.h"

namespace mh {
namespace {

using test::MapPlan;

// Places rooms in a test world and asks AStar::BuildPath for paths, directly or through
// RunPathCommand, whose printed text is captured from stdout. OpenRoom supplies a bare 7 by 7
// template to the first two tests, while the later ones load the game's own templates and levels.
// A placed room needs one frame before its first search, and a movable prop counts once
// UpdateMoveableObstacles has run. The two sweeping tests also require empty error and info logs,
// so content that loads with complaints fails even when its paths are found.
class RoomPathTest : public test::RoomTest {
protected:
    const RoomTemplateSO* OpenRoom() {
        MapPlan plan;
        plan.width = plan.height = 7;
        plan.gid = [](const std::string& tag, int, int) {
            // Zero is Tiled's empty cell, so every layer but the ground stays bare and no
            // collision tile stands in the room.
            return tag == "groundTilemap" ? test::kFloorGid : 0u;
        };
        return Template("Open", plan);
    }
    // Takes the stack by value, so emptying it leaves the caller's path whole. The top comes out
    // first, which makes the result run from the start cell to the target.
    static std::vector<Vector3> Popped(std::stack<Vector3> path) {
        std::vector<Vector3> out;
        for (; !path.empty(); path.pop())
            out.push_back(path.top());
        return out;
    }
};

TEST_F(RoomPathTest, BuildPathReadsThePlacedRoomsGridsAndGivesWorldCentres) {
    const RoomTemplateSO* t = OpenRoom();
    ASSERT_NE(t, nullptr);
    Room& room = PlaceRoom(*t, {100, 50});
    RunFrames(1);  // the obstacle grid's first refresh
    auto path = AStar::BuildPath(room, {0, 0, 0}, {3, 3, 0});
    ASSERT_TRUE(path.has_value());
    // Cells turn into world centres by adding the room's corner and half a cell: (3, 3) becomes
    // 100 + 3 + 0.5 and 50 + 3 + 0.5. The start cell is part of the path.
    EXPECT_THAT(Popped(*path), testing::ElementsAre(Vector3(100.5f, 50.5f, 0), Vector3(101.5f, 51.5f, 0),
                                                    Vector3(102.5f, 52.5f, 0), Vector3(103.5f, 53.5f, 0)));

    // A movable prop on (1, 1) sends the path around it.
    InstantiatedRoom& r = Instantiated(room);
    Entity* crate = world.CreateEntity("Crate", r.roomEntity());
    // The position is in world units, the centre of cell (1, 1) of a room placed at (100, 50).
    crate->transform().SetPosition({101.5f, 51.5f, 0});
    auto* box = crate->AddComponent<BoxCollider2D>();
    // Half a unit wide around 101.5, the box spans 101.25 to 101.75 and so stays inside its one
    // cell, leaving the neighbours free for the detour.
    box->SetSize({0.5f, 0.5f});
    // The box has to be listed before the update, which then shows in the next search without
    // another frame being run.
    r.moveableItemsList.push_back(box);
    r.UpdateMoveableObstacles();
    path = AStar::BuildPath(room, {0, 0, 0}, {3, 3, 0});
    ASSERT_TRUE(path.has_value());
    // Checks only that the blocked cell is avoided. Several detours are possible on open floor, so
    // no exact route is demanded.
    EXPECT_THAT(Popped(*path), testing::Not(testing::Contains(Vector3(101.5f, 51.5f, 0))));

    // The bounds are set so that both cells lie inside them; the refusal then comes from the room
    // never having been placed, not from a cell out of range.
    Room unplaced;
    unplaced.templateUpperBounds = {6, 6};
    EXPECT_FALSE(AStar::BuildPath(unplaced, {0, 0, 0}, {1, 1, 0}).has_value());
}

TEST_F(RoomPathTest, PathCommandPrintsTheCellsAndTheTargetsCost) {
    // Called for what it leaves behind: the command below loads this template by its path,
    // rooms/Open.tmj.
    ASSERT_NE(OpenRoom(), nullptr);
    struct Case {
        const char* name;
        std::string templatePath;
        Vector2Int from, to;
        // 0 for a path found, 1 for no path between valid cells, 2 for arguments that cannot be
        // used. In the open floor case, 162 over three diagonal steps comes to 54 a step.
        int result;
        std::string output;  // a part of what is printed
    } cases[] = {
        {"open floor",
         "rooms/Open.tmj",
         {0, 0},
         {3, 3},
         0,
         "path: (0, 0) (1, 1) (2, 2) (3, 3)\ngCost: 162\n"},
        {"the top row is never entered", "rooms/Open.tmj", {0, 0}, {3, 6}, 1, "no path\n"},
        {"a cell outside the room",
         "rooms/Open.tmj",
         {0, 0},
         {7, 3},
         2,
         "(7, 3) lies outside rooms/Open.tmj"},
        {"no such template",
         "rooms/Nowhere.tmj",
         {0, 0},
         {1, 1},
         2,
         "rooms/Nowhere.tmj is not a room template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest holds one stdout capture at a time, so each is closed before the next case begins
        // and before any expectation is checked.
        testing::internal::CaptureStdout();
        int result = RunPathCommand(c.templatePath, c.from, c.to);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        EXPECT_THAT(output, testing::HasSubstr(c.output));
    }
}

TEST_F(RoomPathTest, PathCommandTakesTheTemplateAsAUserTypesIt) {
    namespace fs = std::filesystem;
    const RoomTemplateSO* small = Assets::Load<RoomTemplateSO>("rooms/SmallRoom_A.tmj");
    ASSERT_NE(small, nullptr);
    // The first two spawn cells serve as start and target, so the template must have at least two
    // before they are indexed.
    ASSERT_GE(small->spawnPositionArray.size(), 2u);
    Vector2Int from = small->spawnPositionArray[0], to = small->spawnPositionArray[1];
    // Returns what was printed and hands the command's result back through the reference, so that
    // a case can check both.
    auto run = [&](const std::string& typed, int& result) {
        testing::internal::CaptureStdout();
        result = RunPathCommand(typed, from, to);
        return testing::internal::GetCapturedStdout();
    };
    int expectedResult = -1;
    // The plain asset path sets the standard: the other accepted spellings must print exactly this
    // text, not merely find some path.
    const std::string expected = run("rooms/SmallRoom_A.tmj", expectedResult);
    ASSERT_EQ(expectedResult, 0) << expected;

    const fs::path source = fs::path(MURKHOLD_SOURCE_ASSETS);
    test::TempDir elsewhere;
    // A decoy with the same relative name as a real asset. The cases that reach it must be refused
    // for where it lies, so its contents never need to be a valid template.
    elsewhere.Write("rooms/SmallRoom_A.tmj", "{}");
    struct Case {
        const char* name;
        fs::path workingFolder;
        std::string typed;
        int result;
        std::string output;  // the asset path's output when empty
    } cases[] = {
        {"from the folder holding assets/", source.parent_path(), "assets/rooms/SmallRoom_A.tmj", 0, ""},
        {"absolute", scratch.path(), (source / "rooms" / "SmallRoom_A.tmj").string(), 0, ""},
        {"absolute, not normalised", scratch.path(),
         (source / "rooms" / ".." / "rooms" / "SmallRoom_A.tmj").string(), 0, ""},
        {"under the assets folder's name, typed from elsewhere", scratch.path(),
         "assets/rooms/SmallRoom_A.tmj", 0, ""},
        {"a file outside the assets folder", elsewhere.path(), "rooms/../rooms/SmallRoom_A.tmj", 2,
         "lies outside the assets folder"},
        {"absolute, outside the assets folder", scratch.path(),
         (elsewhere.path() / "rooms" / "SmallRoom_A.tmj").string(), 2, "lies outside the assets folder"},
    };
    const fs::path workingFolder = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The working folder belongs to the whole process. It is put back straight after the run,
        // before the expectations, so that no case starts from the folder of the one before.
        fs::current_path(c.workingFolder);
        int result = -1;
        std::string output = run(c.typed, result);
        fs::current_path(workingFolder);
        EXPECT_EQ(result, c.result);
        if (c.output.empty()) {
            EXPECT_EQ(output, expected);
        } else {
            // The refusal must quote the path as it was typed, with its \"..\" kept, rather than a
            // normalised form.
            EXPECT_THAT(output, testing::HasSubstr(c.typed + " " + c.output));
        }
    }
}

// Lists the .tmj files directly in the rooms folder as asset paths, such as rooms/SmallRoom_A.tmj.
// Directory iteration has no set order, so sorting keeps the traces in the same order on every
// machine.
std::vector<std::string> GameRoomTemplates() {
    std::vector<std::string> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(MURKHOLD_SOURCE_ASSETS) / "rooms"))
        if (entry.path().extension() == ".tmj") paths.push_back("rooms/" + entry.path().filename().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST_F(RoomPathTest, InEveryRoomTemplateEverySpawnCellReachesEveryOther) {
    std::vector<std::string> paths = GameRoomTemplates();
    // Without this an empty folder would let the loop below pass having checked nothing.
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const RoomTemplateSO* t = Assets::Load<RoomTemplateSO>(path);
        ASSERT_NE(t, nullptr);
        // As drawn, and with every doorway walled up, as a room that nothing joins is played.
        for (bool open : {true, false}) {
            auto standalone = StandaloneRoom::Create(world, *t, open);
            ASSERT_NE(standalone, nullptr);
            const auto& spawns = t->spawnPositionArray;
            // Tries each ordered pair, so a path must exist in both directions: four spawn cells
            // give 12 searches, and 24 over the open and walled versions.
            for (size_t i = 0; i < spawns.size(); ++i)
                for (size_t j = 0; j < spawns.size(); ++j) {
                    if (i == j) continue;
                    EXPECT_TRUE(AStar::BuildPath(standalone->room, {spawns[i].x, spawns[i].y, 0},
                                                 {spawns[j].x, spawns[j].y, 0})
                                    .has_value())
                        << "from (" << spawns[i].x << ", " << spawns[i].y << ") to (" << spawns[j].x << ", "
                        << spawns[j].y << ")" << (open ? "" : " with the doorways walled up");
                }
        }
        // Runs once both standalone rooms have gone out of scope, before the next template is
        // loaded.
        world.Flush();
    }
    EXPECT_THAT(log.Texts(LogLevel::Error), testing::IsEmpty());
    EXPECT_THAT(log.Texts(LogLevel::Info), testing::IsEmpty());
}

TEST_F(RoomPathTest, EveryLevelComesUpWithItsRoomsInPlay) {
    DungeonBuilder* builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    // Entry 0 is the collision tile, which marks a walled-up doorway below. The comparison there
    // is by pointer, so it must be the tileset's own tile object.
    const Tile* collision = GameResources::Instance()->enemyUnwalkableCollisionTilesArray.at(0);
    // Three levels with three seeds each make nine dungeons, all generated by the same builder, so
    // each build after the first also has to replace the one before it.
    for (int levelNumber = 1; levelNumber <= 3; ++levelNumber)
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(DungeonLevelPath(levelNumber) + " seed " + std::to_string(seed));
            // Seeding before each build makes it repeatable, so the level and seed in the trace
            // are enough to bring a failure back.
            Random::InitState(seed);
            ASSERT_TRUE(
                builder->GenerateDungeon(Assets::Load<DungeonLevelSO>(DungeonLevelPath(levelNumber))));
            for (Room& room : builder->dungeonBuilderRoomDictionary) {
                SCOPED_TRACE(room.templateID);
                // The asserts that follow stop the test before a null room, grid or tilemap is
                // dereferenced.
                InstantiatedRoom* r = room.instantiatedRoom.Get();
                ASSERT_NE(r, nullptr);
                ASSERT_NE(r->grid, nullptr);
                ASSERT_NE(r->collisionTilemap, nullptr);
                // One penalty for each cell of the grid, held in a flat array. Both sides are
                // widened to size_t before they are multiplied.
                EXPECT_EQ(r->aStarMovementPenalty.size(), size_t(r->gridWidth()) * size_t(r->gridHeight()));
                EXPECT_GT(r->groundTilemap->tileCount(), 0u);
                EXPECT_FALSE(r->collisionTilemap->visible());
                EXPECT_EQ(r->roomEntity()->transform().position(),
                          Vector3(float(room.lowerBounds.x), float(room.lowerBounds.y), 0));
                // A doorway that leads nowhere is a wall now; one that is joined stays open.
                for (const Doorway& d : room.doorWayList) {
                    // The doorway's position goes to the tilemap as it is, without the room's
                    // world offset.
                    const Tile* atDoorway = r->collisionTilemap->GetTile({d.position.x, d.position.y, 0});
                    // Comparing two booleans checks both faults at once: a joined doorway that is
                    // walled up, and an unjoined one left open.
                    EXPECT_EQ(atDoorway == collision, !d.isConnected)
                        << EnumToString(d.orientation) << " doorway at (" << d.position.x << ", "
                        << d.position.y << ")";
                }
            }
            world.Flush();
        }
    EXPECT_THAT(log.Texts(LogLevel::Error), testing::IsEmpty());
    EXPECT_THAT(log.Texts(LogLevel::Info), testing::IsEmpty());
}

}  // namespace
}  // namespace mh
