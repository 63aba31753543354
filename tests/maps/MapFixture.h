#pragma once
// A small game scene for the map tests: the game manager with the flow interface (its fade overlay), the
// dungeon builder, a main camera following the player's camera target group, the minimap camera drawing into
// "Minimap", the minimap and overview map template of the game, and a canvas with a small button that catches
// pointers, played by the headless devices at 1/64 s a frame. The level is the real entrance, a north-south
// corridor and a small room whose enemies (the level is written at the real first level's path) keep it
// uncleared.

#include <functional>
#include <string_view>

#include "app/HeadlessBackend.h"
#include "platform/runtime/Math.h"
#include "support/TestWorld.h"

namespace mh {

class DungeonMap;
class Entity;
class GameManager;
class Minimap;
class Player;
struct Room;

namespace maptest {

class MapTest : public test::WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;

    MapTest();

    // Loads the scene and runs until the level title has let go of the player.
    void LoadGame();

    // The action held or let go from the next frame on.
    void SetAction(std::string_view action, bool down);
    void Frames(int n) { backend.RunFrames(uint64_t(n)); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 64 * 20);
    // A mouse click (down for one frame, then up) at this screen point in the next frame, with the map
    // action held through it or let go.
    void ClickScreen(Vector2 screen, bool holdMap = true);
    // A finger landing at this screen point in the next frame and lifting a frame later.
    void TapScreen(Vector2 screen);
    // Where a world point is on the screen through the overview camera.
    Vector2 OverviewScreenPoint(Vector2 world) const;
    // The middle of a room's cells in the world.
    static Vector2 Middle(const Room& room);

    // The rooms of the level by kind.
    Room* Entrance() const;
    Room* Corridor() const;
    Room* SmallRoom() const;
    // The room's trigger grown to cover every cell of the room (the inset gone).
    static void GrowTrigger(Room& room);

    bool PlayerHeld() const;
    float OverlayAlpha() const;
    Vector3 PlayerPosition() const;
    Entity* SceneEntity(std::string_view path) const;

    HeadlessBackend backend;
    GameManager* gameManager = nullptr;
    DungeonMap* map = nullptr;
    Minimap* minimap = nullptr;
    Player* player = nullptr;
};

}  // namespace maptest
}  // namespace mh
