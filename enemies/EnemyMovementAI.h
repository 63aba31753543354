#pragma once
// Walks an enemy to the player. It stands still until the player first comes closer than the enemy's
// chase distance, then chases for the rest of its life: it asks A* for a path from its own cell to the
// player's (or to a free cell beside the player) in the current room and walks it cell centre by cell
// centre, one move-to-position request per physics step, which the entity's MovementToPosition carries
// out.
//
// Searches are spread over frames. An enemy searches only on its frame slot (frame count mod 60 equals
// updateFrameNumber, which the Enemy sets from its spawn number, so enemies spawned one after another take
// turns), and there only when its 2 s rebuild cooldown has run out or the player has moved more than 3
// units since the last search. A search that finds nothing raises idle and leaves a walk in progress on
// its old path.
//
// Where the player stands on a blocked cell (a movable prop, a wall, or a doorway outside the room's
// cells, which counts as blocked) the target is a random open cell beside the player, else a random spawn
// cell of the room; a room without spawn cells gives no target and the enemy idles.
//
// The enemy disables this component while it materializes: no frame work, no cooldown countdown.

#include <cstdint>
#include <optional>
#include <stack>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Enemy;
class IdleEvent;
class MovementToPositionEvent;
class Player;
struct MovementDetailsSO;
struct Room;

class EnemyMovementAI : public Component {
public:
    // Authored: gives the move speed.
    const MovementDetailsSO* movementDetails = nullptr;
    Enemy* enemy = nullptr;
    // The path of the last search that found one, until the walk takes it over; none after a search that
    // found nothing.
    std::optional<std::stack<Vector3>> movementSteps = std::stack<Vector3>();
    // The player's position when the last path was built.
    Vector3 playerReferencePosition;
    // The last walk started; kept after it ends.
    RoutineHandle moveEnemyRoutine;
    // Seconds until the path may be rebuilt without the player having moved; counts down every frame.
    float currentEnemyPathRebuildCooldown = 0;
    // Units per second, drawn once when the entity is created.
    float moveSpeed = 0;
    // Set once the player first comes closer than the chase distance; never reset.
    bool chasePlayer = false;
    // The frame slot (0 … 59) on which this enemy may rebuild its path.
    int updateFrameNumber = 1;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void Update() override;

    void SetUpdateFrameNumber(int updateFrameNumber);

    // The cell to walk to in that room (template cells): the player's own when it is open, else a random
    // open neighbour, else a random spawn cell; none when the room has no spawn cells to fall back on.
    std::optional<Vector3Int> GetNearestNonObstaclePlayerPosition(const Room& currentRoom);

    // Within this distance a path position counts as reached.
    static constexpr float kReachedDistance = 0.2f;

private:
    void MoveEnemy();
    void CreatePath();
    Routine MoveEnemyRoutine(std::stack<Vector3> steps);
    Player* GetPlayer() const;
    // Both grids cover the room and the cell (grid-local) is inside them and open in both.
    static bool IsOpenCell(const Room& room, Vector2Int gridLocalCell);

    MovementToPositionEvent* movementToPositionEvent_ = nullptr;
    IdleEvent* idleEvent_ = nullptr;
    // Scratch list of neighbour offsets for the free-cell search, kept to be reused.
    std::vector<Vector2Int> surroundingPositionList;
};

}  // namespace mh
