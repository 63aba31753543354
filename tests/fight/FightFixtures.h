#pragma once
// The spawner tests' world: frames of exactly 1/64 s, so whole-second waits end on known frames; a game
// manager playing level 1 (no dungeon builder, so its completion check leaves the state alone); the
// enemy spawner; a real room template set up on its own with the test's own spawn tables; and a grunt, an
// enemy of 1 health made of nothing but what the spawner and the kill need.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StaticEventHandler.h"
#include "dungeon/RoomEnemySpawnParameters.h"
#include "dungeon/SpawnableObjectsByLevel.h"
#include "platform/runtime/Component.h"
#include "support/TestWorld.h"

namespace mh {

class Enemy;
class EnemySpawner;
class GameManager;
class StandaloneRoom;
struct DungeonLevelSO;
struct EnemyDetailsSO;
struct Room;
struct RoomTemplateSO;

namespace test {

// Runs its functions in every Update and LateUpdate.
class FrameHook : public Component {
public:
    std::function<void()> update;
    std::function<void()> lateUpdate;
    void Update() override {
        if (update) update();
    }
    void LateUpdate() override {
        if (lateUpdate) lateUpdate();
    }
};

class SpawnerTest : public WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;
    static constexpr int kSecond = 64;

    SpawnerTest();
    ~SpawnerTest() override;

    void Frame() { world.Tick(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    uint64_t frameCount() const { return world.time().frameCount; }

    // Sets up the room from that template, its doorways all joined, with these tables for level 1 (an
    // empty table for the enemies: the grunt at ratio 1).
    Room& UseRoom(const char* templatePath, RoomEnemySpawnParameters parameters,
                  std::vector<SpawnableObjectRatio<EnemyDetailsSO>> table = {});
    // Raises the room change inside a frame, as the room's trigger does; returns that frame.
    uint64_t Enter();
    // The spawner's living enemies, in spawn order.
    std::vector<Enemy*> LivingEnemies() const;
    // Takes the enemy's last point of health inside a frame.
    void Kill(Enemy* enemy);
    // From now on, kills every enemy in the frame it appears.
    void KillOnSight();
    // Whether the room's doors hold (locked) and its trigger is off.
    bool DoorsLocked() const;

    const DungeonLevelSO* level = nullptr;
    const EnemyDetailsSO* grunt = nullptr;
    GameManager* gameManager = nullptr;
    EnemySpawner* spawner = nullptr;
    std::unique_ptr<StandaloneRoom> room;
    FrameHook* hook = nullptr;
    // Frames in which enemies appeared (one entry per enemy), from the hook's LateUpdate.
    std::vector<uint64_t> spawnFrames;

    // The static channels as the test hears them, with frames and the game state at the time.
    struct Defeated {
        Room* room;
        uint64_t frame;
        int spawnedSoFar;
        int alive;
    };
    std::vector<Defeated> defeated;
    std::vector<int> points;

private:
    void OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs& args);
    void OnPointsScored(const PointsScoredArgs& args);

    std::vector<RoomEnemySpawnParameters> parameters_;
    std::vector<SpawnableObjectsByLevel<EnemyDetailsSO>> table_;
    int seenSpawned_ = 0;
};

}  // namespace test
}  // namespace mh
