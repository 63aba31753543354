/*
 * Makes an enemy chase the player along A* paths once the player has come near enough. Update runs
 * a cooldown and, in the enemy's own frame slot, lets CreatePath search from the enemy's cell to a
 * cell at or near the player. The steps found are handed to a routine that raises movement events,
 * one per physics step, and leaves the actual moving to their listeners. A new path replaces the
 * routine in progress, and the idle event tells listeners when a walk ends, is replaced or cannot
 * be planned.
 */
#include "enemies/EnemyMovementAI.h"

#include <utility>

#include "core/IdleEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/Settings.h"
#include "dungeon/Room.h"
#include "enemies/AStar.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/tiles/Grid.h"
#include "player/MovementDetailsSO.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {
// Distances on the floor: a room or a shot may stand at another depth than the enemy.
float FloorDistance(Vector3 a, Vector3 b) {
    return Vector2::Distance(a.xy(), b.xy());
}

// The eight neighbours in the order the free-cell search lists them.
constexpr Vector2Int kSurroundingOffsets[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                              {0, 1},   {1, -1}, {1, 0},  {1, 1}};
}  // namespace

void EnemyMovementAI::Fields(FieldVisitor& v) {
    v("movementDetails", movementDetails);
}

void EnemyMovementAI::OnCreate() {
    enemy = GetComponent<Enemy>();
    movementToPositionEvent_ = GetComponent<MovementToPositionEvent>();
    idleEvent_ = GetComponent<IdleEvent>();
    // Asked for once, at creation, where Enemy later finds it for the animation speed. Without
    // movementDetails the speed is 0.
    moveSpeed = movementDetails ? movementDetails->GetMoveSpeed() : 0.f;
    // Room for all eight offsets, so refilling the list during a search needs no allocation.
    surroundingPositionList.reserve(std::size(kSurroundingOffsets));
}

void EnemyMovementAI::Start() {
    if (Player* player = GetPlayer()) playerReferencePosition = player->GetPlayerPosition();
}

void EnemyMovementAI::Update() {
    MoveEnemy();
}

void EnemyMovementAI::SetUpdateFrameNumber(int frameNumber) {
    updateFrameNumber = frameNumber;
}

Player* EnemyMovementAI::GetPlayer() const {
    GameManager* gameManager = GameManager::Instance();
    return gameManager ? gameManager->GetPlayer() : nullptr;
}

void EnemyMovementAI::MoveEnemy() {
    // Counted down before any return, so the cooldown follows elapsed time although it is tested
    // only in the enemy's slot. It may run far below 0 before the chase, which makes the first
    // slot afterwards build a path.
    currentEnemyPathRebuildCooldown -= Time::DeltaTime();

    Player* player = GetPlayer();
    if (!player) return;
    const Vector3 playerPosition = player->GetPlayerPosition();

    // Nothing in this method clears chasePlayer, so once the chase has begun the distance no
    // longer matters.
    if (!chasePlayer) {
        const EnemyDetailsSO* details = enemy ? enemy->enemyDetails : nullptr;
        if (!details || !(FloorDistance(transform().position(), playerPosition) < details->chaseDistance))
            return;
        chasePlayer = true;
    }

    // Spreads the searches over frames: with a setting of 60, slot 7 passes on frames 7, 67 and
    // 127, and enemies in other slots search in other frames.
    if (int(Time::FrameCount() % uint64_t(Settings::targetFrameRateToSpreadPathfindingOver)) !=
        updateFrameNumber)
        return;

    // A player who has moved far enough since the last rebuild triggers a new one before the
    // cooldown has run out.
    if (currentEnemyPathRebuildCooldown <= 0 ||
        FloorDistance(playerReferencePosition, playerPosition) > Settings::playerMoveDistanceToRebuildPath) {
        // Both triggers are reset before the search, so a failed search also waits for the
        // cooldown or for another move of the player instead of repeating in every slot.
        currentEnemyPathRebuildCooldown = Settings::enemyPathRebuildCooldown;
        playerReferencePosition = playerPosition;
        CreatePath();
        if (movementSteps) {
            if (moveEnemyRoutine) {
                if (idleEvent_) idleEvent_->CallIdleEvent();
                // Without this, two routines would raise movement events towards different
                // positions.
                StopRoutine(moveEnemyRoutine);
            }
            // The routine takes over the steps. The optional still counts as filled after the
            // move, until the next CreatePath overwrites or resets it.
            moveEnemyRoutine = StartRoutine(MoveEnemyRoutine(std::move(*movementSteps)));
        }
    }
}

void EnemyMovementAI::CreatePath() {
    GameManager* gameManager = GameManager::Instance();
    Room* currentRoom = gameManager ? gameManager->GetCurrentRoom() : nullptr;
    InstantiatedRoom* instantiatedRoom = currentRoom ? currentRoom->instantiatedRoom.Get() : nullptr;
    std::optional<Vector3Int> target;
    if (instantiatedRoom && instantiatedRoom->grid)
        target = GetNearestNonObstaclePlayerPosition(*currentRoom);

    if (target) {
        const Vector3Int start = instantiatedRoom->grid->WorldToCell(transform().position());
        movementSteps = AStar::BuildPath(*currentRoom, start, *target);
    } else {
        movementSteps.reset();
    }

    // The first position is the centre of the cell the enemy stands on.
    if (movementSteps) {
        // Kept, it would send the enemy back to the middle of its own cell first. A path of that
        // one cell becomes an empty stack, and the routine goes straight to its idle event.
        if (!movementSteps->empty()) movementSteps->pop();
    } else if (idleEvent_) {
        idleEvent_->CallIdleEvent();
    }
}

// Taken by value: the coroutine keeps its own stack across the waits, untouched by a later
// CreatePath.
Routine EnemyMovementAI::MoveEnemyRoutine(std::stack<Vector3> steps) {
    while (!steps.empty()) {
        const Vector3 nextPosition = steps.top();
        steps.pop();
        // The position is read again after each physics step, since the listeners of the event
        // move the enemy. One that is held up stays in this loop until a new path stops the
        // routine.
        while (FloorDistance(nextPosition, transform().position()) > kReachedDistance) {
            const Vector3 currentPosition = transform().position();
            const Vector2 moveDirection = (nextPosition - currentPosition).xy().Normalized();
            if (movementToPositionEvent_)
                movementToPositionEvent_->CallMovementToPositionEvent(nextPosition, currentPosition,
                                                                      moveSpeed, moveDirection, false);
            co_await NextPhysicsStep{};
        }
        co_await NextPhysicsStep{};
    }
    if (idleEvent_) idleEvent_->CallIdleEvent();
}

bool EnemyMovementAI::IsOpenCell(const Room& room, Vector2Int cell) {
    const InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
    if (!instantiatedRoom) return false;
    // The bounds are inclusive, hence the + 1: from 2 to 5 is a width of 4, with local columns 0
    // to 3.
    const int width = room.templateUpperBounds.x - room.templateLowerBounds.x + 1;
    const int height = room.templateUpperBounds.y - room.templateLowerBounds.y + 1;
    // Negative values must be turned away before the casts below, which would make them huge
    // unsigned numbers.
    if (cell.x < 0 || cell.y < 0 || cell.x >= width || cell.y >= height) return false;
    // Cells lie column by column, y running fastest: with a height of 10, cell (3, 4) has index
    // 34.
    const size_t index = size_t(cell.x) * size_t(height) + size_t(cell.y);
    if (index >= instantiatedRoom->aStarMovementPenalty.size() ||
        index >= instantiatedRoom->aStarItemObstacles.size())
        return false;
    // A 0 in either array closes the cell, so walls and items can each block it on their own.
    return instantiatedRoom->aStarMovementPenalty[index] != 0 &&
           instantiatedRoom->aStarItemObstacles[index] != 0;
}

std::optional<Vector3Int> EnemyMovementAI::GetNearestNonObstaclePlayerPosition(const Room& currentRoom) {
    const InstantiatedRoom* instantiatedRoom = currentRoom.instantiatedRoom.Get();
    Player* player = GetPlayer();
    if (!instantiatedRoom || !instantiatedRoom->grid || !player) return std::nullopt;

    const Vector3Int playerCell = instantiatedRoom->grid->WorldToCell(player->GetPlayerPosition());
    // IsOpenCell counts from the room's lower corner, while the result is in the grid's cells.
    // With a lower bound of (10, 5), player cell (12, 7) is local (2, 2).
    const Vector2Int local{playerCell.x - currentRoom.templateLowerBounds.x,
                           playerCell.y - currentRoom.templateLowerBounds.y};
    if (IsOpenCell(currentRoom, local)) return playerCell;

    // Each neighbour is tried once, in random order.
    surroundingPositionList.assign(std::begin(kSurroundingOffsets), std::end(kSurroundingOffsets));
    for (size_t attempt = 0; attempt < std::size(kSurroundingOffsets); ++attempt) {
        const int index = Random::Range(RandomStream::AI, 0, int(surroundingPositionList.size()));
        const Vector2Int offset = surroundingPositionList[size_t(index)];
        if (IsOpenCell(currentRoom, {local.x + offset.x, local.y + offset.y}))
            return Vector3Int(playerCell.x + offset.x, playerCell.y + offset.y, 0);
        // A rejected neighbour leaves the list, so the draws go from eight candidates down to one
        // and the list is not empty at any draw.
        surroundingPositionList.erase(surroundingPositionList.begin() + index);
    }

    // Last resort when the player's cell and all eight neighbours are closed: a random spawn cell
    // of the room. With none listed there is no target, and CreatePath raises the idle event.
    if (currentRoom.spawnPositionArray.empty()) return std::nullopt;
    const Vector2Int spawnCell = currentRoom.spawnPositionArray[size_t(
        Random::Range(RandomStream::AI, 0, int(currentRoom.spawnPositionArray.size())))];
    return Vector3Int(spawnCell.x, spawnCell.y, 0);
}

}  // namespace mh
