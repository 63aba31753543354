#pragma once
// The enemy tests' world: frames of exactly 1/64 s with one physics step each, so timers and routine waits
// land on known frames; a game manager with the real player and a current room drawn as text (no tile
// layers: only the grids the enemies read, the cell grid at the world origin, one cell per unit); enemies
// made from a lean template of the test's own with details written on the spot; and a probe that records,
// frame by frame, what an enemy raises.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/AimDirection.h"
#include "core/AimWeaponEvent.h"
#include "core/DestroyedEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/WeaponFiredEvent.h"
#include "dungeon/Room.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "support/TestWorld.h"

namespace mh {

class Enemy;
class Entity;
class GameManager;
class Player;
struct DungeonLevelSO;
struct EnemyDetailsSO;

namespace test {

// What an enemy raised, with the frame of each.
class EnemyProbe : public Component {
public:
    std::vector<uint64_t> aims;
    std::vector<AimWeaponEventArgs> aimArgs;
    std::vector<uint64_t> fireRequests;
    std::vector<uint64_t> shots;
    std::vector<uint64_t> moves;
    std::vector<MovementToPositionArgs> moveArgs;
    std::vector<uint64_t> idles;
    std::vector<DestroyedEventArgs> destroyed;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    size_t CountIn(const std::vector<uint64_t>& frames, uint64_t first, uint64_t last) const;

private:
    void OnAim(AimWeaponEvent&, const AimWeaponEventArgs& args);
    void OnFire(FireWeaponEvent&, const FireWeaponEventArgs& args);
    void OnFired(WeaponFiredEvent&, const WeaponFiredEventArgs& args);
    void OnMove(MovementToPositionEvent&, const MovementToPositionArgs& args);
    void OnIdle(IdleEvent&);
    void OnDestroyed(DestroyedEvent&, const DestroyedEventArgs& args);

    AimWeaponEvent* aim_ = nullptr;
    FireWeaponEvent* fire_ = nullptr;
    WeaponFiredEvent* fired_ = nullptr;
    MovementToPositionEvent* move_ = nullptr;
    IdleEvent* idle_ = nullptr;
    DestroyedEvent* destroyed_ = nullptr;
};

// A room as text, top row first (y up): '#' wall (penalty 0), '.' floor (40), 'o' floor under a movable
// prop (obstacle 0), 's' floor that is also a spawn cell. Template cells start at lowerBounds.
struct RoomPlan {
    std::vector<std::string> rows;
    Vector2Int lowerBounds{0, 0};
};

class EnemyTest : public WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;

    EnemyTest();
    ~EnemyTest() override;

    void Frame() { world.Tick(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    uint64_t FrameNumber() const { return world.time().frameCount; }
    // Runs one frame, during whose Update fn runs: hits arrive in play from inside a frame, where what
    // they destroy waits for the end of the frame.
    void InFrame(std::function<void()> fn);

    // The room becomes the game manager's current room. One at a time per test.
    Room& MakeRoom(const RoomPlan& plan);
    // The grid-local cell's centre in the world (the grid stands at the origin, one unit per cell).
    Vector3 CellCentre(Vector2Int templateCell) const {
        return {float(templateCell.x) + 0.5f, float(templateCell.y) + 0.5f, 0};
    }
    void PutPlayer(Vector3 position);

    // data/testEnemyN.json: the lean test template, the test weapon, the fields given (the inside of a
    // JSON object) over the defaults: chase distance 50, a materialize time of one frame, a pause and a
    // burst of 1 s each, no line of sight, no health entries.
    const EnemyDetailsSO* MakeDetails(const std::string& fields = "");
    // An enemy of those details at position, initialised with that spawn number and level, with a probe.
    // Nothing has run a frame yet.
    Enemy* MakeEnemy(const EnemyDetailsSO* details, Vector3 position, int spawnNumber = 1,
                     const DungeonLevelSO* level = nullptr);
    EnemyProbe* ProbeOf(Enemy* enemy);
    // A wall on the Collision layer: a static box of that size centred at position.
    Entity* MakeWall(Vector2 position, Vector2 size);

    GameManager* gameManager = nullptr;
    Player* player = nullptr;

private:
    Room room_;
    std::vector<Vector2Int> spawnCells_;
    Entity* roomEntity_ = nullptr;
    int details_ = 0;
};

}  // namespace test
}  // namespace mh
