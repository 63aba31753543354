#pragma once
// The dungeon overview map: while it is open the overview camera, fitted to the bounds of every room of
// the dungeon, takes the place of the main camera, the minimap hides and the player is held. A click (or
// a tap) on a room that is cleared and already visited, or on the room the player is in, moves the player
// there behind a fade to black. There is one in the game scene, reached through DungeonMap::Instance();
// the game manager opens it on the "map" action and closes it when the action is let go.
//
//   { "type": "DungeonMap", "fields": { "minimapUI": "MinimapUI", "boundsPadding": 2,
//                                       "mapArea": [0.1, 0.17, 0.8, 0.6] } }
//   with the overview camera on a child entity (it is hidden until the map opens).
//
// The states it keeps to, whatever calls it (the manager, an interface button, the move itself):
//   - it opens only from playingLevel or bossStage, and not while a fade or a move runs;
//   - it closes only from dungeonOverviewMap, so a second close can never put dungeonOverviewMap back
//     into gameState;
//   - one press picks one room, the nearest qualifying one whose trigger lies within 1 unit of the point
//     (near a doorway two rooms may), presses on the interface (the map button held by one finger) are not
//     clicks on the map, and presses while a move runs are ignored.
//
// The move: the room becomes current, the screen goes black at once, the map closes, the player is put on
// the room's spawn cell nearest the click (a room without spawn cells, such as a corridor, puts it on the
// centre of its floor cell nearest the room's centre) and the screen comes back over 1 second; the player
// is held until then.
//
// The overview does not follow the player: it shows the whole dungeon. The rooms it shows are left
// active when it closes; room activation takes over again.

#include <optional>

#include "core/SingletonComponent.h"
#include "flow/IDungeonOverviewMap.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Camera;
class Entity;
class RoomDictionary;
struct Room;

class DungeonMap : public SingletonComponent<DungeonMap>, public IDungeonOverviewMap {
public:
    // --- Authored ---------------------------------------------------------------------------------------
    // The minimap's interface, hidden while the overview shows.
    Entity* minimapUI = nullptr;
    // World units of margin the overview keeps around the dungeon on every side.
    float boundsPadding = 2;
    // The area of the screen (viewport units, x, y, width, height) the dungeon is fitted into, clear of
    // the displays along the edges; the rest of the view shows what lies around the dungeon.
    Rect mapArea{0, 0, 1, 1};

    // --- Found before the first frame ---------------------------------------------------------------------
    // The overview camera: the first camera among this entity's children.
    Camera* dungeonMapCamera = nullptr;
    // The game's main camera.
    Camera* cameraMain = nullptr;

    // How far from the pressed point a room's trigger may be and still be picked, in world units.
    static constexpr float kClickRadius = 1;
    // The fade back in after a move, in seconds.
    static constexpr float kMoveFadeInSeconds = 1;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void DisplayDungeonOverViewMap() override;
    void ClearDungeonOverViewMap() override;

    // The overview is open (this map opened it and has not closed it since).
    bool isShown() const { return isShown_; }
    // A move into a room is running.
    bool isMovingPlayer() const;

    // The room a press at this world point picks: of the rooms whose trigger lies within kClickRadius,
    // those cleared of enemies and visited before, the one whose trigger is nearest (the first found of
    // equally near ones). The current room counts as visited: the player starts a level inside the
    // entrance and so never enters it through its trigger. Null when there is none.
    Room* GetRoomClicked(Vector3 worldPosition) const;
    // Where a move into the room puts the player: its spawn cell nearest to the world position, or for a
    // room without spawn cells the centre of its walkable cell nearest the room's centre (a cell open in
    // both of its path grids), or without any such cell the centre of the room's bounds.
    static Vector3 PlayerPositionInRoom(const Room& room, Vector3 worldPosition);
    // The world rectangle covering every room's cells; nothing for an empty dungeon.
    static std::optional<Rect> DungeonBounds(const RoomDictionary& rooms);
    // Sets the camera (its size and x, y) so that the bounds, with padding world units on every side,
    // fill the area of its view (viewport units) along the tighter axis, centred in it.
    static void FrameBoundsInArea(Camera& camera, Rect bounds, float padding, Rect area);

private:
    Routine MovePlayerToRoom(Vector3 worldPosition, Room* room);
    // Shows every room of the dungeon, so the overview draws all of it.
    void ActivateRoomsForDisplay();
    void FitCameraToDungeon();
    // The screen point of the first primary press (mouse button or finger) of this frame that is not on
    // the interface.
    std::optional<Vector2> PressOffInterface() const;
    void ShowCameras(bool overview);

    bool isShown_ = false;
    // Whether the player had control when the overview opened: what closing it (or a move) gives back.
    bool controlAfterMap_ = true;
    RoutineHandle moveRoutine_;
};

}  // namespace mh
