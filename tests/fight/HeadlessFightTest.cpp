// A room fight as the player meets it, headless: the game scene with a fixed seed, a scripted player that
// walks out of the entrance, through the corridor beyond and into the first room that holds enemies. Its
// doors lock, the enemies materialize, chase the player along their A* paths and shoot; the player aims
// the look stick at the nearest enemy until none is left, the doors open one second after the last kill,
// and every kill has added its points times the multiplier of the moment to the score. The music turns
// to the room's battle track and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/FrameLoop.h"
#include "audio/MusicManager.h"
#include "audio/MusicTrackSO.h"
#include "combat/Health.h"
#include "core/MovementToPositionEvent.h"
#include "core/StaticEventHandler.h"
#include "core/WeaponFiredEvent.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "enemies/AStar.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyDetailsSO.h"
#include "enemies/EnemyMovementAI.h"
#include "enemies/EnemySpawner.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/InputDevice.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/RenderDevice.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "player/Player.h"
#include "rooms/Door.h"
#include "rooms/InstantiatedRoom.h"
#include "support/DoorRoute.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

constexpr float kFrame = 1.f / 64;
constexpr int kSecond = 64;

bool IsFightRoom(const Room& room) {
    const RoomNodeTypeSO* t = room.roomNodeType;
    return t && !t->isEntrance && !t->isCorridorEW && !t->isCorridorNS && !t->isCorridor && !t->isBossRoom;
}

// The room of the builder's map that holds that dungeon cell.
Room* RoomAt(Vector2Int cell) {
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return nullptr;
    for (Room& r : builder->dungeonBuilderRoomDictionary)
        if (cell.x >= r.lowerBounds.x && cell.x <= r.upperBounds.x && cell.y >= r.lowerBounds.y &&
            cell.y <= r.upperBounds.y)
            return &r;
    return nullptr;
}

bool DoorsLocked(const Room& room) {
    InstantiatedRoom* r = room.instantiatedRoom.Get();
    bool locked = r && !r->roomCollider->enabled();
    for (Door* door : r->entity().GetComponentsInChildren<Door>())
        locked = locked && door->doorCollider && door->doorCollider->enabled();
    return locked;
}

// Plays the player by the live state of the game, as a device would: walks out of the entrance through
// its door, then from room to room (along A* paths to a doorway, then straight through) until it stands in
// a room with enemies; there it fights (FightPilot::Fight).
class FightPilot final : public InputDevice {
public:
    static constexpr float kHoldFireDistance = 3.f;
    static constexpr float kWaitDistance = 8.f;
    static constexpr float kBackOffDistance = 1.5f;
    static constexpr int kMaxWaitFrames = 4 * kSecond;

    bool Pump(World& world) override {
        GameManager* gm = GameManager::Instance();
        Player* player = gm ? gm->GetPlayer() : nullptr;
        Vector2 move{}, look{};
        if (player && gm->GetCurrentRoom()) {
            Vector2 at = player->GetPlayerPosition().xy();
            Room* current = gm->GetCurrentRoom();
            if (fightRoom && current == fightRoom) {
                Fight(*current, at, move, look);
            } else {
                if (!waypoints.empty() && current != plannedIn && current != target) Plan(*gm);
                if (waypoints.empty()) Plan(*gm);
                move = Walk(at);
            }
        }
        world.input().SetStick("move", move, InputSource::Script);
        world.input().SetStick("look", look, InputSource::Script);
        return true;
    }

    EnemySpawner* spawner = nullptr;
    // The fight room, once the walk has reached the doorway into it.
    Room* fightRoom = nullptr;

private:
    // Waypoints (entity positions: the body sits kPlayerFeet below) out of the current room into the next
    // room that is not visited yet and not the boss room.
    void Plan(GameManager& gm) {
        waypoints.clear();
        Room* room = gm.GetCurrentRoom();
        plannedIn = room;
        InstantiatedRoom* ir = room->instantiatedRoom.Get();
        Vector2Int offset = room->lowerBounds - room->templateLowerBounds;
        for (const Doorway& d : room->doorWayList) {
            if (!d.isConnected) continue;
            Vector2Int out = OutwardStep(d.orientation);
            Room* next = RoomAt(d.position + offset + out);
            if (!next || next->isPreviouslyVisited || (next->roomNodeType && next->roomNodeType->isBossRoom))
                continue;
            target = next;
            if (IsFightRoom(*next)) fightRoom = next;
            Vector3 feet = gm.GetPlayer()->GetPlayerPosition() - Vector3{0, test::kPlayerFeet, 0};
            Vector3Int from = ir->grid->WorldToCell(feet);
            Vector2Int inner = d.position - out;
            auto path = AStar::BuildPath(*room, from, Vector3Int{inner.x, inner.y, 0});
            if (path)
                for (; !path->empty(); path->pop())
                    waypoints.push_back(path->top().xy() + Vector2{0, test::kPlayerFeet});
            for (int k = 0; k <= 6; ++k) {
                Vector2Int cell = d.position + offset + Vector2Int{out.x * k, out.y * k};
                waypoints.push_back(cell.ToVector2() + Vector2{0.5f, 0.5f + test::kPlayerFeet});
            }
            return;
        }
    }

    Vector2 Walk(Vector2 at) {
        while (!waypoints.empty()) {
            Vector2 stick = test::SteerTowards(at, waypoints.front());
            if (stick != Vector2{}) return stick;
            waypoints.erase(waypoints.begin());
        }
        return {};
    }

    // Holds the look stick towards the nearest enemy that has materialized, once it is close (stepping back
    // from one that comes closer than a cell and a half); waits for it
    // to come while it is within 8 units (for 4 s at most), and walks towards it along a path of its own
    // while it is further off (far away, it would never start its chase).
    void Fight(Room& room, Vector2 at, Vector2& move, Vector2& look) {
        const Enemy* nearest = nullptr;
        float best = 1e9f;
        for (Enemy* e : spawner->entity().GetComponentsInChildren<Enemy>()) {
            if (e->IsMaterializing() || e->IsDestroyed()) continue;
            float d = Vector2::Distance(e->transform().position().xy(), at);
            if (d < best) {
                best = d;
                nearest = e;
            }
        }
        if (!nearest) return;
        Vector2 to = nearest->transform().position().xy() - at;
        if (best <= kHoldFireDistance) {
            look = to.Magnitude() > 0.01f ? to.Normalized() : Vector2{1, 0};
            // Too close, the shots would leave the muzzle beyond the enemy: a step back.
            if (best < kBackOffDistance) move = -look;
            waypoints.clear();
            framesWaiting = 0;
            return;
        }
        // Near enough for the enemy to chase: wait for it, unless it does not come.
        if (best <= kWaitDistance && ++framesWaiting < kMaxWaitFrames) {
            waypoints.clear();
            return;
        }
        if (waypoints.empty() || ++framesSincePath >= 32) {
            framesSincePath = 0;
            waypoints.clear();
            InstantiatedRoom* ir = room.instantiatedRoom.Get();
            Vector3Int from = ir->grid->WorldToCell(Vector3{at.x, at.y - test::kPlayerFeet, 0});
            Vector3Int goal = ir->grid->WorldToCell(nearest->transform().position());
            if (auto path = AStar::BuildPath(room, from, goal))
                for (; !path->empty(); path->pop())
                    waypoints.push_back(path->top().xy() + Vector2{0, test::kPlayerFeet});
        }
        move = waypoints.empty() ? to.Normalized() : Walk(at);
    }

    std::vector<Vector2> waypoints;
    Room* plannedIn = nullptr;
    Room* target = nullptr;
    int framesSincePath = 0;
    int framesWaiting = 0;
};

// What the fight looks like from outside: enemies seen, their shots, kills and score.
class FightWatch {
public:
    struct Seen {
        Weak<Enemy> enemy;
        bool materialized = false;  // seen materializing, then not
        bool wasMaterializing = false;
        // The cells it was asked to walk to: the centres of its A* path's cells.
        std::set<std::pair<float, float>> steps;
        bool offCentre = false;
        bool chased = false;
        int points = 0;
    };

    FightWatch() {
        StaticEventHandler::OnPointsScored.Subscribe(this, &FightWatch::OnPointsScored);
        StaticEventHandler::OnRoomEnemiesDefeated.Subscribe(this, &FightWatch::OnRoomEnemiesDefeated);
    }
    ~FightWatch() {
        StaticEventHandler::OnPointsScored.Unsubscribe(this, &FightWatch::OnPointsScored);
        StaticEventHandler::OnRoomEnemiesDefeated.Unsubscribe(this, &FightWatch::OnRoomEnemiesDefeated);
    }

    void Look(EnemySpawner& spawner) {
        for (Enemy* e : spawner.entity().GetComponentsInChildren<Enemy>()) {
            // A new enemy can be made where a destroyed one was (the allocator reuses the memory): the
            // address alone does not tell them apart, the weak reference to the old one does.
            Seen*& live = byAddress[e];
            const bool added = !live || live->enemy.Get() != e;
            if (added) live = seen.emplace_back(std::make_unique<Seen>()).get();
            Seen& s = *live;
            if (added) {
                s.enemy = e;
                s.points = e->health->GetStartingHealth();
                if (auto* fired = e->GetComponent<WeaponFiredEvent>())
                    fired->OnWeaponFired.Subscribe(this, &FightWatch::OnEnemyFired);
                if (auto* moves = e->GetComponent<MovementToPositionEvent>()) {
                    moves->OnMovementToPosition.Subscribe(this, &FightWatch::OnEnemyMoved);
                    byMoves[moves] = &s;
                }
            }
            if (e->IsDestroyed()) continue;
            if (e->IsMaterializing())
                s.wasMaterializing = true;
            else if (s.wasMaterializing)
                s.materialized = true;
            s.chased = s.chased || (e->enemyMovementAI && e->enemyMovementAI->chasePlayer);
        }
    }

    // Every enemy seen, in the order they came.
    std::vector<std::unique_ptr<Seen>> seen;
    std::map<const Enemy*, Seen*> byAddress;
    std::map<const MovementToPositionEvent*, Seen*> byMoves;
    int enemyShots = 0;
    // Per kill: the points and the score and multiplier right after the game manager added them.
    struct Kill {
        int points;
        int64_t score;
        int multiplier;
        uint64_t frame;
    };
    std::vector<Kill> kills;
    std::vector<uint64_t> defeatedFrames;

private:
    void OnEnemyFired(WeaponFiredEvent&, const WeaponFiredEventArgs&) { ++enemyShots; }
    void OnEnemyMoved(MovementToPositionEvent& moves, const MovementToPositionArgs& args) {
        Seen& s = *byMoves.at(&moves);
        Vector3 p = args.movePosition;
        s.steps.insert({p.x, p.y});
        auto centred = [](float v) { return std::abs(v - std::floor(v) - 0.5f) < 1e-4f; };
        s.offCentre = s.offCentre || !centred(p.x) || !centred(p.y);
    }
    void OnPointsScored(const PointsScoredArgs& args) {
        GameManager* gm = GameManager::Instance();
        kills.push_back({args.points, gm->GetGameScore(), gm->GetScoreMultiplier(), Now()});
    }
    void OnRoomEnemiesDefeated(const RoomEnemiesDefeatedArgs&) { defeatedFrames.push_back(Now()); }
    static uint64_t Now() { return World::Current().time().frameCount; }
};

class HeadlessFightTest : public test::WorldTest {
protected:
    HeadlessFightTest() : loop(world, pilot, silence, screen, FrameTiming{kFrame}) {}

    FightPilot pilot;
    NullAudio silence;
    NullRenderer screen;
    FrameLoop loop;
};

TEST_F(HeadlessFightTest, ThePlayerFightsTheFirstRoomWithEnemiesAndTheDoorsOpenASecondAfterTheLastKill) {
    world.SeedRun(11);
    world.LoadScene("MainGameScene");
    loop.RunFrames(2);
    GameManager* gm = GameManager::Instance();
    EnemySpawner* spawner = EnemySpawner::Instance();
    MusicManager* music = MusicManager::Instance();
    ASSERT_TRUE(gm && spawner && music);
    Player* player = gm->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(gm->GetCurrentRoom()->roomNodeType->isEntrance);
    pilot.spawner = spawner;
    // The fight is the subject here, not the balance of a room against the first weapon: the player holds
    // out however long the enemies take.
    player->health->SetStartingHealth(2000);
    const int startingPlayerHealth = player->health->currentHealth;
    int playerHealth = startingPlayerHealth;

    // Out of the entrance and on to the first room with enemies: it locks as the player walks in.
    FightWatch watch;
    ASSERT_TRUE(loop.RunUntil([&] { return pilot.fightRoom && gm->GetCurrentRoom() == pilot.fightRoom; },
                              60 * kSecond))
        << "the walk never reached a room with enemies";
    Room* room = pilot.fightRoom;
    EXPECT_TRUE(DoorsLocked(*room));
    EXPECT_EQ(gm->gameState, GameState::engagingEnemies);
    EXPECT_GT(spawner->enemiesToSpawn, 0);
    ASSERT_TRUE(room->battleMusic && room->ambientMusic);
    EXPECT_EQ(music->currentAudioClip(), room->battleMusic->musicClip);

    // The fight, to its end and a second beyond.
    bool unlocked = false;
    uint64_t unlockedFrame = 0;
    for (int i = 0; i < 240 * kSecond && !unlocked; ++i) {
        loop.Frame();
        watch.Look(*spawner);
        playerHealth = std::min(playerHealth, player->health->currentHealth);
        if (!DoorsLocked(*room)) {
            unlocked = true;
            unlockedFrame = world.time().frameCount;
        }
        ASSERT_NE(gm->gameState, GameState::gameLost) << "the player died";
    }
    ASSERT_TRUE(unlocked) << "the fight never ended: " << spawner->enemiesSpawnedSoFar << " of "
                          << spawner->enemiesToSpawn << " spawned, " << spawner->currentEnemyCount
                          << " alive";

    // Every enemy came, materialized, chased along the cells of its path and was killed; one at least
    // walked a good way to the player.
    EXPECT_EQ(int(watch.seen.size()), spawner->enemiesToSpawn);
    size_t longestWalk = 0;
    for (const auto& s : watch.seen) {
        EXPECT_TRUE(s->materialized);
        EXPECT_TRUE(s->chased);
        EXPECT_FALSE(s->offCentre) << "it walked somewhere other than the cells of a path";
        EXPECT_EQ(s->enemy.Get(), nullptr) << "an enemy is still there";
        longestWalk = std::max(longestWalk, s->steps.size());
    }
    EXPECT_GE(longestWalk, 4u);
    EXPECT_GT(watch.enemyShots, 0) << "no enemy ever fired";
    EXPECT_LT(playerHealth, startingPlayerHealth) << "no enemy ever hurt the player";

    // The room is cleared once, the state returns, the doors open one second after the last kill and the
    // ambient music comes back.
    ASSERT_EQ(watch.defeatedFrames.size(), 1u);
    ASSERT_EQ(int(watch.kills.size()), spawner->enemiesToSpawn);
    EXPECT_EQ(watch.defeatedFrames[0], watch.kills.back().frame);
    EXPECT_EQ(unlockedFrame, watch.defeatedFrames[0] + kSecond);
    EXPECT_TRUE(room->isClearedOfEnemies);
    EXPECT_EQ(gm->gameState, GameState::playingLevel);
    EXPECT_EQ(music->currentAudioClip(), room->ambientMusic->musicClip);

    // Each kill scored its enemy's starting health for the level, times the multiplier of the moment; hits
    // had raised the multiplier above 1 by the end.
    int64_t score = 0;
    bool multiplied = false;
    std::multiset<int> expectedPoints, scoredPoints;
    for (const auto& s : watch.seen)
        expectedPoints.insert(s->points);
    for (const FightWatch::Kill& k : watch.kills) {
        score += int64_t(k.points) * k.multiplier;
        EXPECT_EQ(k.score, score);
        multiplied = multiplied || k.multiplier > 1;
        scoredPoints.insert(k.points);
    }
    EXPECT_TRUE(multiplied);
    EXPECT_EQ(scoredPoints, expectedPoints);
    EXPECT_EQ(gm->GetGameScore(), score);
}

}  // namespace
}  // namespace mh
