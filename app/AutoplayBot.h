#pragma once
// The autoplay bot: an input device that plays the game as a player would, by writing the player's own
// actions ("move", "look", "roll", "use", "reload", "weapon1" … "weapon10", "confirm") into the input
// state before each frame, under the script source. It reads the game to decide (rooms, enemies, shots
// in flight, chests, the player's weapon) and never changes it.
//
// What it does, in order of urgency, each frame:
//   - waits while the player is held (a title, a message, a teleport);
//   - at the level end, presses "confirm" once no chest is left to open;
//   - rolls out of the way of an enemy shot that would hit within a fraction of a second;
//   - fights the enemies of the room: aims at the nearest one in sight, leading it by its speed and the
//     flight time of the shot (the look stick aims and fires), keeps its distance from every enemy and
//     from the lines of shots in flight, and walks round walls towards an enemy out of sight;
//   - walks to a chest that is closed (or still holds items) and presses "use" beside it;
//   - walks along an A* path to the nearest room that still has a fight in it (the boss room once it
//     opens), or that has a chest spawner and was never visited;
//   - reloads a clip that is not full when nothing is in sight, and changes to a weapon with ammunition
//     when the one in hand runs dry.
// A player that makes no headway along its path for a second tries a step to one side and plans again;
// a room without a path to it is left alone for a while.
//
// The bot's own choices (which way to step aside, ties between equal moves) come from a generator of its
// own seeded with the run's seed, so a run with a seed is the same run every time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/AutoplayMap.h"
#include "platform/input/InputDevice.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class Chest;
class Entity;
class GameManager;
class InputState;
class Player;
struct Room;

class AutoplayBot final : public InputDevice {
public:
    explicit AutoplayBot(uint64_t seed);
    bool Pump(World& world) override;

    // Chests the player opened so far.
    int chestsOpened() const { return chestsOpened_; }
    // The health left in the enemies alive: part of what shows the run still moves on.
    int64_t enemyHealth() const { return enemyHealth_; }

private:
    struct Output {
        Vector2 move{};
        Vector2 look{};
        bool roll = false, use = false, reload = false, confirm = false;
        int weapon = 0;  // 1 … 10: that weapon's action
    };
    struct Mover {
        const Entity* entity;
        Vector2 position;
        Vector2 velocity;
    };
    struct Foe {
        Mover mover;
        bool materializing;
    };
    struct KnownChest {
        Weak<Chest> chest;
        bool wasClosed;
        double givenUpUntil;
    };

    void Think(World& world, GameManager& gameManager, Output& out);
    void Write(InputState& input, const Output& out);

    void UpdateMap(GameManager& gameManager);
    void SenseFoes(double now, float dt);
    void SenseShots(float dt);
    void SenseChests(World& world, double now);

    bool Dodge(Player& player, Output& out);
    void Fight(Player& player, Output& out, double now);
    bool VisitChest(Player& player, Output& out, double now);
    void Explore(Player& player, Output& out, double now);
    void ManageWeapon(Player& player, bool inSight, Output& out);

    // Plans a path to goal (again, when asked or when the goal moved); false when there is none.
    bool PlanTo(Vector2 from, Vector2 goal, double now, bool force);
    // Steps along the path; false once at its end (or without one).
    bool FollowPath(Vector2 position, Output& out, double now);
    void ClearPath() {
        path_.clear();
        pathIndex_ = 0;
    }
    // A random open cell of the room of the fight, a few steps away.
    std::optional<Vector2> OpenSpot(Vector2 feet);
    // How well standing at q serves the fight.
    float ScoreSpot(Vector2 q, Vector2 heading, const Foe& target, float preferred) const;
    // Where to aim to meet the foe with a shot leaving from `from`.
    Vector2 Lead(Vector2 from, const Foe& foe, const Player& player) const;
    // Nothing solid on the line between the two (its first stretch aside).
    bool Sight(Vector2 from, Vector2 to) const;
    // The feet would stand in the room of the fight, or no fight runs.
    bool InFightRoom(Vector2 feet) const;
    // Closest approach of the shot to point p within horizon seconds.
    static float MissDistance(const Mover& shot, Vector2 p, float horizon, float* when = nullptr);
    float Random01();

    uint64_t rng_;
    AutoplayMap map_;
    // What the map was built from: the level's rooms, and whether the boss room was open.
    const Room* mapFirstRoom_ = nullptr;
    size_t mapRoomCount_ = 0;
    bool mapBossOpen_ = false;
    int mapLevel_ = -1;
    const Room* bossRoom_ = nullptr;
    bool bossOpen_ = false;
    uint64_t frame_ = 0;
    double lastTime_ = 0;

    std::vector<Foe> foes_;
    std::vector<Mover> shots_;
    std::unordered_map<const Entity*, Vector2> lastFoePositions_, lastShotPositions_;
    std::unordered_map<const Entity*, Vector2> foeVelocities_;
    std::vector<Entity*> enemyShotPools_;
    const Entity* shotPoolRoot_ = nullptr;
    int64_t enemyHealth_ = 0;

    std::vector<KnownChest> chests_;
    int chestsOpened_ = 0;
    double chestStartedAt_ = -1;
    const Chest* chestTarget_ = nullptr;

    std::vector<Vector2> path_;
    size_t pathIndex_ = 0;
    Vector2 pathGoal_{};
    double pathPlannedAt_ = -1e9;
    const Room* roomTarget_ = nullptr;
    std::unordered_map<const Room*, double> unreachableUntil_;
    std::unordered_map<const Room*, bool> hasChestSpawner_;

    // Headway: where the player stood a second ago, and a step aside in progress.
    Vector2 headwayFrom_{};
    double headwayAt_ = 0;
    Vector2 sidestep_{};
    double sidestepUntil_ = 0;

    const Room* fightRoom_ = nullptr;
    int64_t lastEnemyHealth_ = 0;
    double healthTakenAt_ = 0;
    double closeInUntil_ = 0;
    int standoffs_ = 0;
    Vector2 repositionTo_{};
    double repositionUntil_ = 0;
    Vector2 fightHeadwayFrom_{};
    double fightHeadwayAt_ = 0;
    Vector2 heading_{};
    double headingAt_ = -1;
    // Held last frame, so a press is a change from up to down.
    bool rollDown_ = false, useDown_ = false, reloadDown_ = false, confirmDown_ = false;
    int weaponDown_ = 0;
    double nextUseAt_ = 0;
};

}  // namespace mh
