// The whole game as a player meets it: the game scene loaded with a fixed seed, the player walked by
// scripted movement-stick input out of the entrance, through a door and into the next room.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/HeadlessBackend.h"
#include "core/GameResources.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Tilemap.h"
#include "player/CurrentPlayerSO.h"
#include "player/Player.h"
#include "rooms/Door.h"
#include "rooms/InstantiatedRoom.h"
#include "support/DoorRoute.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class MainGameSceneTest : public test::WorldTest {
protected:
    MainGameSceneTest() : backend(world) {}

    // One frame with the movement stick where the script puts it.
    void Frame(Vector2 move) {
        InputScript script;
        script.Stick(world.time().frameCount + 1, "move", move);
        backend.SetScript(std::move(script));
        backend.Frame();
    }
    Vector2 PlayerPosition() const { return player->GetPlayerPosition().xy(); }
    // Pushes the stick towards target until the player stands there (true) or maxFrames pass.
    bool WalkTo(Vector2 target, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            Vector2 stick = test::SteerTowards(PlayerPosition(), target);
            if (stick == Vector2{}) {
                Frame({0, 0});
                return true;
            }
            Frame(stick);
        }
        Frame({0, 0});
        return false;
    }

    HeadlessBackend backend;
    Player* player = nullptr;
};

TEST_F(MainGameSceneTest, ThePlayerWalksFromTheEntranceThroughADoorIntoTheNextRoom) {
    Random::InitState(2024);
    world.LoadScene("MainGameScene");
    ASSERT_NE(world.GetScene("MainGameScene"), nullptr);
    backend.RunFrames(2);

    GameManager* gameManager = GameManager::Instance();
    ASSERT_NE(gameManager, nullptr);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playerDetails, GameResources::Instance()->currentPlayer->playerDetails);
    Room* entrance = gameManager->GetCurrentRoom();
    ASSERT_NE(entrance, nullptr);
    ASSERT_TRUE(entrance->roomNodeType && entrance->roomNodeType->isEntrance);
    EXPECT_TRUE(entrance->isLit);

    // The player stands on one of the entrance's spawn cells.
    Vector2Int offset = entrance->lowerBounds - entrance->templateLowerBounds;
    bool onSpawnCell = false;
    for (Vector2Int cell : entrance->spawnPositionArray)
        onSpawnCell = onSpawnCell || (PlayerPosition() == (cell + offset).ToVector2());
    EXPECT_TRUE(onSpawnCell);

    // A connected doorway of the entrance, the door the room put in it, and the doorway's lane.
    std::optional<test::DoorRoute> route = test::RouteOutOfCurrentRoom(*gameManager);
    ASSERT_TRUE(route) << "the entrance has no connected doorway with a door";
    Door* door = route->door;
    EXPECT_FALSE(door->isOpen);
    Vector2 out = route->outward, inside = route->inside, beyond = route->beyond;

    // Walls stop the player: pushing into the entrance's wall beside the door leaves it inside the room.
    ASSERT_TRUE(
        WalkTo(out.x != 0 ? Vector2{PlayerPosition().x, inside.y} : Vector2{inside.x, PlayerPosition().y}));
    ASSERT_TRUE(WalkTo(inside));
    Vector2 side{out.y, out.x};  // along the wall
    ASSERT_TRUE(WalkTo(inside + side * 3));
    for (int i = 0; i < 90; ++i)
        Frame(out);
    Vector2 stopped = PlayerPosition();
    EXPECT_TRUE(
        stopped.x >= float(entrance->lowerBounds.x) && stopped.x <= float(entrance->upperBounds.x + 1) &&
        stopped.y >= float(entrance->lowerBounds.y) && stopped.y <= float(entrance->upperBounds.y + 1))
        << "went through the wall to " << stopped.x << ", " << stopped.y;
    EXPECT_FALSE(door->isOpen);

    // Through the door: it opens on touch, and the room beyond becomes current and lit.
    ASSERT_TRUE(WalkTo(inside));
    ASSERT_TRUE(WalkTo(beyond)) << "stuck at " << PlayerPosition().x << ", " << PlayerPosition().y;
    EXPECT_TRUE(door->isOpen);
    EXPECT_TRUE(door->previouslyOpened);
    Room* next = gameManager->GetCurrentRoom();
    ASSERT_NE(next, entrance);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(gameManager->GetPreviousRoom(), entrance);
    Vector2 at = PlayerPosition();
    EXPECT_TRUE(at.x >= float(next->lowerBounds.x) && at.x <= float(next->upperBounds.x + 1) &&
                at.y >= float(next->lowerBounds.y) && at.y <= float(next->upperBounds.y + 1));
    EXPECT_TRUE(next->isPreviouslyVisited);
    EXPECT_TRUE(next->isLit);
    // The fade has run its half second and left the room's layers on the lit material.
    for (int i = 0; i < 45; ++i)
        Frame({0, 0});
    InstantiatedRoom* nextRoom = next->instantiatedRoom.Get();
    ASSERT_NE(nextRoom, nullptr);
    ASSERT_NE(nextRoom->groundTilemap, nullptr);
    EXPECT_EQ(nextRoom->groundTilemap->sharedMaterial(), GameResources::Instance()->litMaterial);

    // The camera has come along.
    Vector3 camera = Camera::main()->transform().position();
    EXPECT_NEAR(camera.x, player->GetPlayerPosition().x, 0.5f);
    EXPECT_NEAR(camera.y, player->GetPlayerPosition().y, 0.5f);
}

}  // namespace
}  // namespace mh
