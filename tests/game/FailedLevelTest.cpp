// A later level whose build fails, in the game scene: the build frees the rooms of the level before, so
// the game manager must not be left pointing at them (AddressSanitizer reports any read of one).

#include <gtest/gtest.h>

#include <string>

#include "app/HeadlessBackend.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "flow/GameManager.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class FailedLevelTest : public test::WorldTest {
protected:
    FailedLevelTest() : backend(world) {}

    // A level of the real templates over one graph of these nodes ("id:Type>child,child" each).
    const DungeonLevelSO* Level(const std::string& name, const std::string& nodes) {
        WriteAsset(
            "data/dungeon/graphs/" + name + ".json",
            R"({"roomNodeTypeList": "data/dungeon/RoomNodeTypeList.json", "roomNodeList": [)" + nodes + "]}");
        WriteAsset("data/dungeon/levels/" + name + ".json",
                   R"({"levelName": ")" + name +
                       R"(", "roomTemplateList": ["rooms/Entrance.tmj", "rooms/SmallRoom_A.tmj"],
                         "roomNodeGraphList": ["data/dungeon/graphs/)" +
                       name + R"(.json"]})");
        return Assets::Load<DungeonLevelSO>("data/dungeon/levels/" + name + ".json");
    }

    static bool InRoomMap(const Room* room) {
        for (Room& r : DungeonBuilder::Instance()->dungeonBuilderRoomDictionary)
            if (&r == room) return true;
        return false;
    }

    HeadlessBackend backend;
};

std::string Node(const std::string& id, const std::string& type, const std::string& parent,
                 const std::string& child) {
    return R"({"id": ")" + id + R"(", "roomNodeType": "data/dungeon/types/)" + type +
           R"(.json", "parentRoomNodeIDList": [)" + (parent.empty() ? "" : "\"" + parent + "\"") +
           R"(], "childRoomNodeIDList": [)" + (child.empty() ? "" : "\"" + child + "\"") + "]}";
}

TEST_F(FailedLevelTest, ALaterLevelThatCannotBeBuiltLeavesNoRoomOfTheLevelBefore) {
    struct Case {
        const char* name;
        std::string nodes;
        bool hasEntrance;
    } cases[] = {
        // Every attempt fails at once: nothing is made current.
        {"NoEntrance", Node("small", "SmallRoom", "", ""), false},
        // Every attempt places the entrance, and its boss room has no template: the last attempt's
        // entrance is current.
        {"NoBossTemplate",
         Node("entrance", "Entrance", "", "boss") + ", " + Node("boss", "BossRoom", "entrance", ""), true},
    };
    Random::InitState(7);
    world.LoadScene("MainGameScene");
    backend.RunFrames(2);
    GameManager* gameManager = GameManager::Instance();
    ASSERT_NE(gameManager, nullptr);
    gameManager->dungeonLevelList.resize(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first level in play, then the broken one started the way every level is.
        gameManager->currentDungeonLevelListIndex = 0;
        gameManager->gameState = GameState::gameStarted;
        backend.RunFrames(1);
        ASSERT_NE(gameManager->GetCurrentRoom(), nullptr);
        ASSERT_TRUE(gameManager->GetCurrentRoom()->instantiatedRoom);

        gameManager->dungeonLevelList[1] = Level(c.name, c.nodes);
        ASSERT_NE(gameManager->dungeonLevelList[1], nullptr);
        gameManager->currentDungeonLevelListIndex = 1;
        gameManager->gameState = GameState::gameStarted;
        log.Clear();
        backend.RunFrames(1);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "Couldn't build dungeon from specified rooms and node graphs"));

        // Whatever the manager still holds is a room of the map, which the build left alive.
        Room* current = gameManager->GetCurrentRoom();
        Room* previous = gameManager->GetPreviousRoom();
        if (c.hasEntrance) {
            ASSERT_NE(current, nullptr);
            EXPECT_TRUE(InRoomMap(current));
            EXPECT_TRUE(current->roomNodeType && current->roomNodeType->isEntrance);
            EXPECT_TRUE(!previous || InRoomMap(previous));
        } else {
            EXPECT_EQ(current, nullptr);
            EXPECT_EQ(previous, nullptr);
        }
        // Room activation, lighting and the rest go on reading rooms for a while.
        backend.RunFrames(90);
        EXPECT_EQ(gameManager->GetCurrentRoom(), current);
    }
}

}  // namespace
}  // namespace mh
