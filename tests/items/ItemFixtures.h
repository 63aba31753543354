#pragma once
// The item tests' world: frames of exactly 1/64 s; a game manager playing level 1 with the chosen
// character made by it (the real player, its health and weapons); the pooled sound effects; and small
// rooms of floor inside a wall ring, written as Tiled maps with the test's own props and set up the way the
// builder sets up a placed room.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Math.h"
#include "rooms/StandaloneRoom.h"
#include "support/TestWorld.h"

namespace mh {

class GameManager;
class Player;
struct DungeonLevelSO;
struct RoomTemplateSO;
struct SoundEffectSO;

namespace test {

class ItemTest : public WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;
    static constexpr int kSecond = 64;

    ItemTest();

    void Frame() { world.Tick(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // rooms/<name>.tmj: width × height cells, a wall ring round floor, a west doorway in the middle of the
    // west wall and an east one in the middle of the east wall, the props and spawn cells given.
    const RoomTemplateSO* RoomTemplate(const std::string& name, int width, int height,
                                       std::vector<std::pair<Vector2Int, std::string>> props,
                                       std::vector<Vector2Int> spawns = {});
    // That template set up at the world origin with every doorway open; it lives as long as the test.
    StandaloneRoom& MakeRoom(const RoomTemplateSO& roomTemplate);

    // Pooled sound effects of that sound now playing.
    int Playing(const SoundEffectSO* sound) const;

    const DungeonLevelSO* level = nullptr;
    GameManager* gameManager = nullptr;
    Player* player = nullptr;
    std::vector<std::unique_ptr<StandaloneRoom>> rooms;
};

}  // namespace test
}  // namespace mh
