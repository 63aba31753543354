#pragma once
// The game's tuning constants, tag names and animation parameter identifiers. Everything here is constexpr,
// so any file may read it during its own static initialisation without caring about start-up order.

#include <string_view>

#include "platform/render/AnimationHash.h"

namespace mh {

class Settings {
public:
    Settings() = delete;

    // --- Units ------------------------------------------------------------------------------------------
    // Art is drawn at 16 pixels per world unit and tiles are 16 pixels, so one tile cell is one unit.
    static constexpr float pixelsPerUnit = 16.0f;
    static constexpr float tileSizePixels = 16.0f;

    // --- Dungeon build ----------------------------------------------------------------------------------
    // Builds tried with one room node graph before trying another graph.
    static constexpr int maxDungeonRebuildAttemptsForRoomGraph = 1000;
    // Room node graphs tried for one level before the build gives up.
    static constexpr int maxDungeonBuildAttempts = 10;

    // --- Rooms ------------------------------------------------------------------------------------------
    static constexpr float fadeInTime = 0.5f;
    // A rule of the graph authoring tool; nothing reads it while playing.
    static constexpr int maxChildCorridors = 3;
    static constexpr float doorUnlockDelay = 1.0f;

    // --- Tags -------------------------------------------------------------------------------------------
    static constexpr std::string_view playerTag = "Player";
    static constexpr std::string_view playerWeapon = "playerWeapon";

    // --- Audio ------------------------------------------------------------------------------------------
    static constexpr float musicFadeOutTime = 0.5f;
    static constexpr float musicFadeInTime = 0.5f;

    // --- Firing -----------------------------------------------------------------------------------------
    // Nearer aim points than this fly along the shooter's aim angle: the weapon's own angle swings wildly
    // when the pointer is close to its pivot.
    static constexpr float useAimAngleDistance = 3.5f;

    // --- Pathfinding ------------------------------------------------------------------------------------
    static constexpr int defaultAStarMovementPenalty = 40;
    static constexpr int preferredPathAStarMovementPenalty = 1;
    // Enemies spread their path rebuilds over this many frames (frame number modulo this = their slot).
    static constexpr int targetFrameRateToSpreadPathfindingOver = 60;
    static constexpr float playerMoveDistanceToRebuildPath = 3.0f;
    static constexpr float enemyPathRebuildCooldown = 2.0f;

    // --- Enemies and combat -----------------------------------------------------------------------------
    static constexpr int defaultEnemyHealth = 20;
    static constexpr float contactDamageCollisionResetDelay = 0.5f;

    // --- Interface --------------------------------------------------------------------------------------
    static constexpr float uiHeartSpacing = 16.0f;
    static constexpr float uiAmmoIconSpacing = 4.0f;
    static constexpr int numberOfHighScoresToSave = 100;

    // --- Animation parameters ---------------------------------------------------------------------------
    static constexpr int aimUp = StringToHash("aimUp");
    static constexpr int aimDown = StringToHash("aimDown");
    static constexpr int aimUpRight = StringToHash("aimUpRight");
    static constexpr int aimUpLeft = StringToHash("aimUpLeft");
    static constexpr int aimRight = StringToHash("aimRight");
    static constexpr int aimLeft = StringToHash("aimLeft");
    static constexpr int isIdle = StringToHash("isIdle");
    static constexpr int isMoving = StringToHash("isMoving");
    static constexpr int rollUp = StringToHash("rollUp");
    static constexpr int rollRight = StringToHash("rollRight");
    static constexpr int rollLeft = StringToHash("rollLeft");
    static constexpr int rollDown = StringToHash("rollDown");
    static constexpr int flipUp = StringToHash("flipUp");
    static constexpr int flipRight = StringToHash("flipRight");
    static constexpr int flipLeft = StringToHash("flipLeft");
    static constexpr int flipDown = StringToHash("flipDown");
    static constexpr int use = StringToHash("use");

    // Movement speeds at which the walk animations play at normal speed: animation speed is the movement
    // speed divided by these.
    static constexpr float baseSpeedForPlayerAnimations = 8.0f;
    static constexpr float baseSpeedForEnemyAnimations = 3.0f;

    static constexpr int open = StringToHash("open");
    static constexpr int destroy = StringToHash("destroy");

    // The animation state a destroyable item waits for before it goes.
    static constexpr std::string_view stateDestroyed = "Destroyed";
};

}  // namespace mh
