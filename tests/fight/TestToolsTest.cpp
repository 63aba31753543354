// The developer's test tools in the game scene: the path drawn between two cells picked with the pointer
// (I, O, P) and the enemy spawned at the pointer (T), both only with the developer switch on.

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/HeadlessBackend.h"
#include "combat/Health.h"
#include "core/GameResources.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "enemies/AStar.h"
#include "enemies/AStarTest.h"
#include "enemies/DebugTools.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/SpawnTest.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tilemap.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class TestToolsTest : public test::WorldTest {
protected:
    explicit TestToolsTest(bool enabled = true) : backend(world) { DebugTools::enabled = enabled; }
    ~TestToolsTest() override { DebugTools::enabled = false; }

    void StartGame() {
        world.SeedRun(5);
        world.LoadScene("MainGameScene");
        // Long enough for the camera to come to rest on the player.
        backend.RunFrames(180);
        gameManager = GameManager::Instance();
        ASSERT_NE(gameManager, nullptr);
        aStarTest = world.FindObjectOfType<AStarTest>(true);
        spawnTest = world.FindObjectOfType<SpawnTest>(true);
        ASSERT_TRUE(aStarTest && spawnTest);
    }
    // Presses the key with the pointer over the world point, and lets go a frame later.
    void PressAt(Key key, Vector3 worldPoint) {
        Vector3 screen = Camera::main()->WorldToScreenPoint(worldPoint);
        uint64_t next = world.time().frameCount + 1;
        InputScript script;
        script.Pointer(next, {screen.x, screen.y}).Press(next, key);
        backend.SetScript(std::move(script));
        backend.RunFrames(2);
    }
    // The centre of a template cell of the current room, in the world.
    Vector3 CellCentre(Vector2Int cell) const {
        const Grid* grid = gameManager->GetCurrentRoom()->instantiatedRoom.Get()->grid;
        return grid->GetCellCenterWorld(Vector3Int{cell.x, cell.y, 0});
    }
    // The cells of the path layer that show the tile.
    std::set<std::pair<int, int>> Showing(const Tile* tile) const {
        std::set<std::pair<int, int>> cells;
        aStarTest->pathTilemap->ForEachTile([&](Vector3Int c, const Tile& t, const Matrix4x4&) {
            if (&t == tile) cells.insert({c.x, c.y});
        });
        return cells;
    }
    // A room of the level that holds enemies, marked cleared so that entering it starts no fight.
    Room* QuietFightRoom() const {
        for (Room& r : DungeonBuilder::Instance()->dungeonBuilderRoomDictionary) {
            const RoomNodeTypeSO* t = r.roomNodeType;
            if (t && !t->isEntrance && !t->isCorridorEW && !t->isCorridorNS && !t->isBossRoom &&
                !r.enemiesByLevelList.empty() && !r.spawnPositionArray.empty()) {
                r.isClearedOfEnemies = true;
                return &r;
            }
        }
        return nullptr;
    }

    HeadlessBackend backend;
    GameManager* gameManager = nullptr;
    AStarTest* aStarTest = nullptr;
    SpawnTest* spawnTest = nullptr;
};

TEST_F(TestToolsTest, IAndOMarkTheEndsUnderThePointerAndPDrawsTheAStarPathBetweenThem) {
    StartGame();
    Room* entrance = gameManager->GetCurrentRoom();
    ASSERT_TRUE(entrance && entrance->roomNodeType->isEntrance);
    ASSERT_NE(aStarTest->pathTilemap, nullptr);
    EXPECT_EQ(aStarTest->pathTilemap->entity().parent(), &aStarTest->grid->entity());
    const Tile* start = GameResources::Instance()->preferredEnemyPathTile;
    const Tile* finish = GameResources::Instance()->enemyUnwalkableCollisionTilesArray.front();
    ASSERT_EQ(aStarTest->startPathTile, start);
    ASSERT_EQ(aStarTest->finishPathTile, finish);

    // The room's first and last spawn cells lie on open floor, well apart.
    Vector2Int a = entrance->spawnPositionArray.front(), b = entrance->spawnPositionArray.back();
    ASSERT_NE(a, b);

    // I, then I again on the same cell: the start marker comes and goes.
    PressAt(Key::I, CellCentre(a));
    EXPECT_EQ(Showing(start), (std::set<std::pair<int, int>>{{a.x, a.y}}));
    PressAt(Key::I, CellCentre(a));
    EXPECT_TRUE(Showing(start).empty());

    // P with only a start draws nothing.
    PressAt(Key::I, CellCentre(a));
    PressAt(Key::P, CellCentre(a));
    EXPECT_EQ(Showing(start).size(), 1u);

    // O marks the end; P draws the whole path with the start tile, over the end marker too.
    PressAt(Key::O, CellCentre(b));
    EXPECT_EQ(Showing(finish), (std::set<std::pair<int, int>>{{b.x, b.y}}));
    PressAt(Key::P, CellCentre(b));
    auto path = AStar::BuildPath(*entrance, Vector3Int{a.x, a.y, 0}, Vector3Int{b.x, b.y, 0});
    ASSERT_TRUE(path);
    std::set<std::pair<int, int>> expected;
    for (auto steps = *path; !steps.empty(); steps.pop()) {
        Vector3Int c = aStarTest->grid->WorldToCell(steps.top());
        expected.insert({c.x, c.y});
    }
    EXPECT_GE(expected.size(), 3u);
    EXPECT_TRUE(expected.contains({b.x, b.y}));
    EXPECT_EQ(Showing(start), expected);
    EXPECT_TRUE(Showing(finish).empty());

    // The next I clears the path and both ends before marking.
    PressAt(Key::I, CellCentre(a));
    EXPECT_EQ(Showing(start), (std::set<std::pair<int, int>>{{a.x, a.y}}));

    // Outside the room's cells no mark is set.
    PressAt(Key::I, CellCentre(a));
    // A corner of the screen that shows something beyond the room (the pointer stays on the screen).
    std::optional<Vector3> outside;
    for (Vector2 corner :
         {Vector2{2, 2}, Vector2{float(world.screenWidth) - 2, 2}, Vector2{2, float(world.screenHeight) - 2},
          Vector2{float(world.screenWidth) - 2, float(world.screenHeight) - 2}}) {
        Vector3 w = Camera::main()->ScreenToWorldPoint(Vector3{corner.x, corner.y, 0});
        Vector3Int c = aStarTest->grid->WorldToCell(w);
        if (c.x < entrance->templateLowerBounds.x || c.x > entrance->templateUpperBounds.x ||
            c.y < entrance->templateLowerBounds.y || c.y > entrance->templateUpperBounds.y)
            outside = Vector3{w.x, w.y, 0};
    }
    ASSERT_TRUE(outside) << "the whole screen shows the room";
    PressAt(Key::I, *outside);
    EXPECT_TRUE(Showing(start).empty());
    EXPECT_EQ(aStarTest->startGridPosition, AStarTest::noValue);

    // Coming back into the room reuses its path layer, cleared.
    PressAt(Key::I, CellCentre(a));
    Tilemap* layer = aStarTest->pathTilemap;
    StaticEventHandler::CallRoomChangedEvent(entrance);
    EXPECT_EQ(aStarTest->pathTilemap, layer);
    EXPECT_EQ(layer->tileCount(), 0u);
}

TEST_F(TestToolsTest, TSpawnsAnInitialisedEnemyOfTheRoomsTableAtTheSpawnCellNearestThePointer) {
    StartGame();
    // The entrance has no enemy table: nothing.
    PressAt(Key::T, gameManager->GetPlayer()->GetPlayerPosition());
    EXPECT_TRUE(spawnTest->instantiatedEnemyList.empty());

    // Into a room with enemies, its fight already won, so only the tool spawns there.
    Room* room = QuietFightRoom();
    ASSERT_NE(room, nullptr);
    Vector2Int offset = room->lowerBounds - room->templateLowerBounds;
    Vector2Int cell = room->spawnPositionArray.front();
    Vector2 standOn = (cell + offset).ToVector2() + Vector2{0.5f, 0.5f};
    gameManager->GetPlayer()->transform().SetPosition(Vector3{standOn.x, standOn.y, 0});
    ASSERT_TRUE(backend.RunUntil([&] { return gameManager->GetCurrentRoom() == room; }, 120));
    backend.RunFrames(180);

    // Just beside the cell: the enemy stands on its origin corner.
    Vector3 corner = room->instantiatedRoom.Get()->grid->CellToWorld(Vector3Int{cell.x, cell.y, 0});
    PressAt(Key::T, corner + Vector3{0.3f, 0.4f, 0});
    ASSERT_EQ(spawnTest->instantiatedEnemyList.size(), 1u);
    Entity* spawned = spawnTest->instantiatedEnemyList[0].Get();
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->parent(), nullptr);
    Vector3 at = spawned->transform().position();
    EXPECT_NEAR(at.x, corner.x, 1e-4f);
    EXPECT_NEAR(at.y, corner.y, 1e-4f);
    Enemy* enemy = spawned->GetComponent<Enemy>();
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->enemyDetails, nullptr);
    bool inTable = false;
    for (const auto& row : room->enemiesByLevelList)
        for (const auto& choice : row.spawnableObjectRatioList)
            inTable = inTable || (row.dungeonLevel == gameManager->GetCurrentDungeonLevel() &&
                                  choice.dungeonObject == enemy->enemyDetails);
    EXPECT_TRUE(inTable);
    EXPECT_EQ(enemy->health->GetStartingHealth(),
              enemy->enemyDetails->GetStartingHealth(gameManager->GetCurrentDungeonLevel()));
    EXPECT_TRUE(enemy->IsMaterializing());

    // The next room change takes it away.
    StaticEventHandler::CallRoomChangedEvent(room);
    backend.RunFrames(1);
    EXPECT_EQ(spawnTest->instantiatedEnemyList[0].Get(), nullptr);
}

class TestToolsOffTest : public TestToolsTest {
protected:
    TestToolsOffTest() : TestToolsTest(false) {}
};

TEST_F(TestToolsOffTest, WithoutTheDeveloperSwitchTheKeysDoNothing) {
    StartGame();
    EXPECT_FALSE(aStarTest->enabled());
    EXPECT_FALSE(spawnTest->enabled());
    Vector3 at = gameManager->GetPlayer()->GetPlayerPosition();
    PressAt(Key::I, at);
    PressAt(Key::T, at);
    EXPECT_EQ(aStarTest->pathTilemap, nullptr);
    EXPECT_TRUE(spawnTest->instantiatedEnemyList.empty());
}

}  // namespace
}  // namespace mh
