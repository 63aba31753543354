// The enemy spawner over one room: when enemies come, how many may live at once, the end of the fight,
// the game states it writes, and the rooms that cannot be fought as authored.

#include <gtest/gtest.h>

#include <set>

#include "FightFixtures.h"
#include "audio/MusicManager.h"
#include "audio/MusicTrackSO.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemySpawner.h"
#include "enemies/RandomSpawnableObject.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/StandaloneRoom.h"

namespace mh {
namespace {

using test::SpawnerTest;
constexpr int kSecond = 64;  // frames of 1/64 s

// Total (min, max), concurrent (min, max), interval (min, max).
RoomEnemySpawnParameters Parameters(int total, int concurrentMin, int concurrentMax, int intervalMin,
                                    int intervalMax) {
    RoomEnemySpawnParameters p;
    p.minTotalEnemiesToSpawn = p.maxTotalEnemiesToSpawn = total;
    p.minConcurrentEnemies = concurrentMin;
    p.maxConcurrentEnemies = concurrentMax;
    p.minSpawnInterval = intervalMin;
    p.maxSpawnInterval = intervalMax;
    return p;
}

TEST_F(SpawnerTest, EnemiesComeAtTheRoomsSpawnCellsOneSpawnIntervalApart) {
    Room& r = UseRoom("rooms/SmallRoom_A.tmj", Parameters(3, 10, 10, 2, 2));
    uint64_t entered = Enter();
    // The first comes in the frame of the room change, the others exactly 2 s (128 frames) later each.
    Frames(3 * kSecond * 2);
    EXPECT_EQ(spawnFrames, (std::vector<uint64_t>{entered, entered + 2 * kSecond, entered + 4 * kSecond}));
    std::vector<Enemy*> enemies = LivingEnemies();
    ASSERT_EQ(enemies.size(), 3u);
    // Each at the origin corner of one of the room's spawn cells.
    std::set<std::pair<float, float>> corners;
    for (Vector2Int c : r.spawnPositionArray) {
        Vector3 corner = room->instantiatedRoom->grid->CellToWorld(Vector3Int{c.x, c.y, 0});
        corners.insert({corner.x, corner.y});
    }
    for (Enemy* enemy : enemies) {
        EXPECT_EQ(enemy->enemyDetails, grunt);
        EXPECT_EQ(enemy->health->GetStartingHealth(), 1);
        Vector3 at = enemy->transform().position();
        EXPECT_TRUE(corners.contains({at.x, at.y})) << at.x << ", " << at.y;
    }
    EXPECT_EQ(defeated.size(), 0u);
    EXPECT_TRUE(DoorsLocked());
}

TEST_F(SpawnerTest, PausesAreWholeSecondsFromTheMinimumUpToBelowTheMaximum) {
    UseRoom("rooms/SmallRoom_A.tmj", Parameters(40, 40, 41, 1, 3));
    Enter();
    Frames(40 * 2 * kSecond);
    ASSERT_EQ(spawnFrames.size(), 40u);
    std::set<uint64_t> gaps;
    for (size_t i = 1; i < spawnFrames.size(); ++i)
        gaps.insert(spawnFrames[i] - spawnFrames[i - 1]);
    EXPECT_EQ(gaps, (std::set<uint64_t>{kSecond, 2 * kSecond}));
}

TEST_F(SpawnerTest, TheConcurrencyLimitIsDrawnBelowItsMaximum) {
    std::set<int> limits;
    for (int i = 0; i < 40; ++i) {
        UseRoom("rooms/SmallRoom_A.tmj", Parameters(1, 2, 4, 1, 1));
        Enter();
        limits.insert(spawner->enemyMaxConcurrentSpawnNumber);
        room.reset();
        world.Flush();
    }
    EXPECT_EQ(limits, (std::set<int>{2, 3}));
}

TEST_F(SpawnerTest, AtTheLimitTheNextEnemyWaitsForAKillAndForItsInterval) {
    UseRoom("rooms/SmallRoom_A.tmj", Parameters(5, 2, 2, 1, 1));
    uint64_t f = Enter();
    // Two come a second apart; the third is due a second after the second.
    Frames(100 - 1);
    ASSERT_EQ(spawnFrames, (std::vector<uint64_t>{f, f + kSecond}));
    // A kill before that leaves room for it, but it still waits for its interval.
    Kill(LivingEnemies()[0]);
    Frames(int(f + 2 * kSecond - frameCount()));
    EXPECT_EQ(spawnFrames.back(), f + 2 * kSecond);
    // Two alive again: the fourth waits however long it takes, and comes in the very frame of a kill.
    Frames(3 * kSecond);
    EXPECT_EQ(spawnFrames.size(), 3u);
    EXPECT_EQ(spawner->currentEnemyCount, 2);
    Kill(LivingEnemies()[0]);
    EXPECT_EQ(spawnFrames.size(), 4u);
    EXPECT_EQ(spawnFrames.back(), frameCount());
    EXPECT_EQ(spawner->enemiesSpawnedSoFar, 4);
}

TEST_F(SpawnerTest, EveryKillScoresAndTheRoomClearsOnceAfterTheLastHasSpawned) {
    Room& r = UseRoom("rooms/SmallRoom_A.tmj", Parameters(4, 1, 1, 1, 1));
    KillOnSight();
    uint64_t f = Enter();
    EXPECT_EQ(gameManager->gameState, GameState::engagingEnemies);
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
    EXPECT_TRUE(DoorsLocked());
    // Each enemy dies in the frame it appears, so the count falls to 0 four times; only the fourth ends
    // the fight.
    Frames(3 * kSecond + 10);
    EXPECT_EQ(spawnFrames, (std::vector<uint64_t>{f, f + kSecond, f + 2 * kSecond, f + 3 * kSecond}));
    EXPECT_EQ(points, (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(defeated.size(), 1u);
    EXPECT_EQ(defeated[0].room, &r);
    EXPECT_EQ(defeated[0].frame, f + 3 * kSecond);
    EXPECT_EQ(defeated[0].spawnedSoFar, 4);
    EXPECT_EQ(defeated[0].alive, 0);
    EXPECT_TRUE(r.isClearedOfEnemies);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->previousGameState, GameState::engagingEnemies);
    // The doors hold for one second after the last kill.
    Frames(int(f + 4 * kSecond - 1 - frameCount()));
    EXPECT_TRUE(DoorsLocked());
    Frame();
    EXPECT_FALSE(DoorsLocked());

    // Back in the cleared room: nothing more.
    Enter();
    Frames(2 * kSecond);
    EXPECT_EQ(spawnFrames.size(), 4u);
    EXPECT_EQ(defeated.size(), 1u);
    EXPECT_FALSE(DoorsLocked());
}

TEST_F(SpawnerTest, TheBossRoomGoesFromTheBossStageToEngagingTheBossAndBack) {
    UseRoom("rooms/BossRoom_A.tmj", Parameters(1, 1, 1, 1, 1));
    gameManager->gameState = GameState::bossStage;
    Enter();
    EXPECT_EQ(gameManager->gameState, GameState::engagingBoss);
    EXPECT_EQ(gameManager->previousGameState, GameState::bossStage);
    Kill(LivingEnemies().at(0));
    EXPECT_EQ(gameManager->gameState, GameState::bossStage);
    EXPECT_EQ(gameManager->previousGameState, GameState::engagingBoss);
    EXPECT_EQ(defeated.size(), 1u);
}

TEST_F(SpawnerTest, CorridorsTheEntranceAndClearedRoomsOnlyChangeTheMusic) {
    auto* musicEntity = world.CreateEntity("MusicManager");
    auto* source = musicEntity->AddComponent<AudioSource>();
    source->loop = true;
    auto* music = musicEntity->AddComponent<MusicManager>();
    const auto* ambient = Assets::Load<MusicTrackSO>("data/music/Level1Ambient.json");
    const auto* battle = Assets::Load<MusicTrackSO>("data/music/Level1Battle.json");
    ASSERT_TRUE(ambient && ambient->musicClip && battle && battle->musicClip);

    struct Case {
        const char* name;
        const char* templatePath;
        bool cleared;
        bool fights;
    } cases[] = {
        {"a corridor", "rooms/CorridorNS_A.tmj", false, false},
        {"the entrance", "rooms/Entrance.tmj", false, false},
        {"a cleared room", "rooms/SmallRoom_B.tmj", true, false},
        {"a room to fight", "rooms/SmallRoom_B.tmj", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Room& r = UseRoom(c.templatePath, Parameters(2, 1, 1, 1, 1));
        r.isClearedOfEnemies = c.cleared;
        r.ambientMusic = ambient;
        r.battleMusic = battle;
        Enter();
        EXPECT_EQ(music->currentAudioClip(), c.fights ? battle->musicClip : ambient->musicClip);
        EXPECT_EQ(DoorsLocked(), c.fights);
        EXPECT_EQ(spawner->enemiesSpawnedSoFar, c.fights ? 1 : 0);
        EXPECT_EQ(gameManager->gameState, c.fights ? GameState::engagingEnemies : GameState::playingLevel);
        if (c.fights) {
            Kill(LivingEnemies().at(0));
            Frames(kSecond);
            Kill(LivingEnemies().at(0));
            EXPECT_EQ(music->currentAudioClip(), ambient->musicClip);
        }
        room.reset();
        world.Flush();
    }
}

// Rooms that cannot be fought as authored end the way a fight ends, so the doors always open again.
TEST_F(SpawnerTest, RoomsThatCannotBeFoughtAsAuthoredStillClearAndUnlock) {
    const EnemyDetailsSO* noPrefab = nullptr;
    {
        WriteAsset("data/testNoPrefab.json", R"({ "enemyName": "Nobody" })");
        noPrefab = Assets::Load<EnemyDetailsSO>("data/testNoPrefab.json");
        ASSERT_NE(noPrefab, nullptr);
    }
    struct Case {
        const char* name;
        RoomEnemySpawnParameters parameters;
        std::vector<SpawnableObjectRatio<EnemyDetailsSO>> table;  // empty: the grunt
        bool noSpawnCells;
        bool locks;           // the fight begins (doors, state, battle music)
        int kills;            // grunts to kill before the room clears
        const char* logLine;  // the one information line, if any
    } cases[] = {
        {"nothing in the table for the level",
         Parameters(3, 1, 1, 1, 1),
         {{grunt, 0}},
         false,
         true,
         0,
         "offers no enemy for data/dungeon/levels/Level1.json"},
        {"an enemy without a template",
         Parameters(2, 1, 1, 1, 1),
         {{noPrefab, 1}},
         false,
         true,
         0,
         "has no enemyPrefab"},
        {"no spawn cells",
         Parameters(3, 1, 1, 1, 1),
         {},
         true,
         true,
         0,
         "has enemies to spawn but no spawn cells"},
        {"a concurrency limit of 0", Parameters(2, 0, 0, 1, 1), {}, false, true, 2, nullptr},
        {"a count of 0", Parameters(0, 1, 1, 1, 1), {}, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defeated.clear();
        size_t lines = log.Count(LogLevel::Info);
        Room& r = UseRoom("rooms/MediumRoom_A.tmj", c.parameters, c.table);
        if (c.noSpawnCells) r.spawnPositionArray = {};
        gameManager->gameState = gameManager->previousGameState = GameState::playingLevel;
        uint64_t f = Enter();
        EXPECT_EQ(DoorsLocked(), c.locks);
        for (int i = 0; i < c.kills; ++i) {
            ASSERT_EQ(LivingEnemies().size(), 1u);
            Kill(LivingEnemies()[0]);
            Frames(kSecond);
        }
        EXPECT_TRUE(r.isClearedOfEnemies);
        ASSERT_EQ(defeated.size(), 1u);
        EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
        EXPECT_EQ(gameManager->previousGameState,
                  c.locks ? GameState::engagingEnemies : GameState::playingLevel);
        if (c.kills == 0) {
            EXPECT_EQ(defeated[0].frame, f);
        }
        Frames(kSecond + 1);
        EXPECT_FALSE(DoorsLocked());
        std::vector<std::string> texts = log.Texts(LogLevel::Info);
        std::vector<std::string> added(texts.begin() + long(lines), texts.end());
        if (c.logLine) {
            ASSERT_EQ(added.size(), 1u);
            EXPECT_NE(added[0].find(c.logLine), std::string::npos) << added[0];
        } else {
            EXPECT_EQ(added.size(), 0u);
        }
        room.reset();
        world.Flush();
    }
}

TEST_F(SpawnerTest, NoEnemyComesOnceTheGameIsOver) {
    // The states alone matter here, not what the game manager does in them (restartGame loads the menu).
    gameManager->SetEnabled(false);
    for (GameState over : {GameState::gameLost, GameState::gameWon, GameState::restartGame}) {
        SCOPED_TRACE(int(over));
        UseRoom("rooms/SmallRoom_A.tmj", Parameters(4, 1, 1, 1, 1));
        gameManager->gameState = GameState::playingLevel;
        Enter();
        ASSERT_EQ(spawner->enemiesSpawnedSoFar, 1);
        // Ended while the spawner waits out its interval; then room is made at the limit.
        gameManager->gameState = over;
        Frames(2 * kSecond);
        Kill(LivingEnemies().at(0));
        Frames(2 * kSecond);
        EXPECT_EQ(spawner->enemiesSpawnedSoFar, 1);
        room.reset();
        world.Flush();
    }
}

TEST(WeightedPick, ARatioBelowZeroCountsAsZero) {
    DungeonLevelSO level;
    EnemyDetailsSO a, b, c;
    std::vector<SpawnableObjectsByLevel<EnemyDetailsSO>> table{{&level, {{&a, 2}, {&b, -3}, {&c, 2}}}};
    RandomSpawnableObject<EnemyDetailsSO> picker(table);
    std::set<const EnemyDetailsSO*> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(picker.GetItem(&level));
    EXPECT_EQ(seen, (std::set<const EnemyDetailsSO*>{&a, &c}));
    EXPECT_EQ(picker.ratioValueTotal, 4);
    ASSERT_EQ(picker.chanceBoundariesList.size(), 3u);
    EXPECT_EQ(picker.chanceBoundariesList[1].lowBoundaryValue, 2);
    EXPECT_EQ(picker.chanceBoundariesList[1].highBoundaryValue, 1);
    EXPECT_EQ(picker.chanceBoundariesList[2].lowBoundaryValue, 2);
    EXPECT_EQ(picker.chanceBoundariesList[2].highBoundaryValue, 3);
}

}  // namespace
}  // namespace mh
