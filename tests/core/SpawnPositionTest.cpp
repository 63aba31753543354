#include <gtest/gtest.h>

#include "core/HelperUtilities.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Grid.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class SpawnPositionTest : public test::WorldTest {
protected:
    // A room grid standing at (10, 20): template cell c is world cell c + (10, 20).
    SpawnPositionTest() {
        Entity* roomEntity = world.CreateEntity("Room");
        roomEntity->transform().SetPosition({10, 20, 0});
        grid = roomEntity->AddComponent<Grid>();
    }
    Grid* grid = nullptr;
};

TEST_F(SpawnPositionTest, TheNearestSpawnCellsCornerWinsAndTiesKeepTheEarlierCell) {
    const Vector2Int cells[] = {{0, 0}, {4, 0}, {2, 3}, {0, 4}};
    // (12, 22) is √8 from the corners of cells (0, 0) and (4, 0) and 1 from that of (2, 3).
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({12, 22, 0}, grid, cells), Vector3(12, 23, 0));
    // Equally far from (10, 20) and (14, 20): the earlier one.
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({12, 20, 0}, grid, cells), Vector3(10, 20, 0));
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({9, 25, 0}, grid, cells), Vector3(10, 24, 0));
}

TEST_F(SpawnPositionTest, WithoutSpawnCellsOrAGridTheAnswerIsFarAway) {
    const Vector2Int cells[] = {{0, 0}};
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({1, 1, 0}, grid, {}),
              Vector3(10000, 10000, 0));
    EXPECT_EQ(HelperUtilities::GetSpawnPositionNearestToPlayer({1, 1, 0}, nullptr, cells),
              Vector3(10000, 10000, 0));
}

}  // namespace
}  // namespace mh
