/*
 * Checks which spawn cell of the current room is reported as nearest to a given position, and what
 * comes back when there is none. MakeCurrentRoom links a room, its instantiated room and a grid,
 * and hands the room to the game manager. The helper receives only a position, so the room must be
 * made current before it is asked.
 */
#include <gtest/gtest.h>

#include "core/HelperUtilities.h"
#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Grid.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class SpawnPositionTest : public test::WorldTest {
protected:
    // A current room whose grid stands at (10, 20): template cell c is world cell c + (10, 20).
    void MakeCurrentRoom(std::span<const Vector2Int> spawnCells) {
        gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
        Entity* roomEntity = world.CreateEntity("Room");
        roomEntity->transform().SetPosition({10, 20, 0});
        Grid* grid = roomEntity->AddComponent<Grid>();
        InstantiatedRoom* instantiated = roomEntity->AddComponent<InstantiatedRoom>();
        // These links are set by hand, from the room through its instantiated room to the grid,
        // and are complete before the room becomes current.
        instantiated->grid = grid;
        room.spawnPositionArray = spawnCells;
        room.instantiatedRoom = instantiated;
        gameManager->SetCurrentRoom(&room);
    }
    GameManager* gameManager = nullptr;
    Room room;
};

TEST_F(SpawnPositionTest, TheNearestSpawnCellsCornerWinsAndTiesKeepTheEarlierCell) {
    // In world terms the corners are (10, 20), (14, 20), (12, 23) and (10, 24). In the tie below,
    // the first two are both 2 away and the third is 3 away, so only the order in this array
    // decides.
    const Vector2Int cells[] = {{0, 0}, {4, 0}, {2, 3}, {0, 4}};
    MakeCurrentRoom(cells);
    // (12, 22) is √8 from the corners of cells (0, 0) and (4, 0) and 1 from that of (2, 3).
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({12, 22, 0}), Vector3(12, 23, 0));
    // Equally far from (10, 20) and (14, 20): the earlier one.
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({12, 20, 0}), Vector3(10, 20, 0));
    // (10, 24) is √2 away and (12, 23) is √13, so the last cell wins: an earlier place counts only
    // in a tie.
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({9, 25, 0}), Vector3(10, 24, 0));
}

TEST_F(SpawnPositionTest, WithoutSpawnCellsOrARoomTheAnswerIsFarAway) {
    // With no cell to compare, the far position (10000, 10000, 0) comes back as the answer. A null
    // room gives the same, so a caller can't tell the two cases apart.
    MakeCurrentRoom({});
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({1, 1, 0}), Vector3(10000, 10000, 0));
    gameManager->SetCurrentRoom(nullptr);
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({1, 1, 0}), Vector3(10000, 10000, 0));
}

}  // namespace
}  // namespace mh
