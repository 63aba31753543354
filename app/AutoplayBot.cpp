/*
 * Plays the game through its input: on each Pump it reads the world, picks one course of action
 * and writes sticks and buttons as a script source. Think refreshes the map and the senses, then
 * takes the first thing that applies: dodge, fight, visit a chest, confirm the descent, explore.
 * Fighting, chests and exploring share one planned path, so code that switches to another goal
 * clears it, and PlanTo has to succeed before FollowPath can steer. Velocities come from the
 * positions of the previous pass, so the senses for foes and shots run on every frame that has a
 * game manager.
 */
#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "combat/ActiveWeapon.h"
#include "combat/Ammo.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/AmmoPattern.h"
#include "combat/Health.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/PoolManager.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "flow/GameManager.h"
#include "items/Chest.h"
#include "items/ChestSpawner.h"
#include "platform/input/Input.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "player/MovementDetailsSO.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {

constexpr float kPi = 3.14159265f;
// The player's feet (what walls stop) and the body shots hit, as offsets from the player's position.
constexpr Vector2 kFeet{0, -0.45f};
constexpr Vector2 kBody{0, -0.25f};
constexpr float kFeetRadius = 0.4f;
// Half the width of a shot, for whether one gets through.
constexpr float kShotRadius = 0.15f;
// Shooting that takes no health off any enemy for this long is going nowhere: the player closes in.
constexpr double kFutileSeconds = 4;
// Serves both ways out of a standoff: the walk up to the target and the walk to another spot.
constexpr double kCloseInSeconds = 3;
// A shot passing closer than this to the body hits it.
constexpr float kHitDistance = 0.75f;
// How far ahead a shot's line is read when deciding to roll.
constexpr float kRollHorizon = 0.5f;
// The distance the bot keeps from what it shoots at, and the most it keeps from any enemy.
constexpr float kPreferredRange = 5.5f;
constexpr float kCrowdDistance = 2.5f;
// A fight move is chosen this often (frames); in between the last one holds.
constexpr uint64_t kHeadingFrames = 6;
// A path is planned again this often at the most (seconds), and in any case after kPathLifetime.
constexpr double kReplanInterval = 0.5;
constexpr double kPathLifetime = 4;
// Without half a unit of headway in a second, the player steps aside.
constexpr double kHeadwaySeconds = 1;
constexpr float kHeadwayDistance = 0.5f;
// A fight doubles this to 0.6 s.
constexpr double kSidestepSeconds = 0.3;
// A chest is used from this close, that often; after kChestPatience seconds it is left.
constexpr float kUseDistance = 1.3f;
constexpr double kUseInterval = 0.35;
constexpr double kChestPatience = 25;
// How long Explore passes over a room it could not reach, or where arriving changed nothing,
// before trying it again.
constexpr double kUnreachableSeconds = 15;

// Unit vectors evenly spaced anticlockwise from the positive x axis: Heading(4, 16) is a quarter
// turn, about (0, 1).
Vector2 Heading(int i, int count) {
    const float a = 2 * kPi * float(i) / float(count);
    return {std::cos(a), std::sin(a)};
}

// Looks at the total and not the clip, so a weapon with an empty clip but rounds in reserve still
// counts as loaded.
bool HasAmmo(const Weapon& weapon) {
    return weapon.weaponDetails && (weapon.weaponDetails->hasInfiniteAmmo || weapon.weaponRemainingAmmo > 0);
}

// The middle of the bounds need not be open floor; callers pass it through NearestStandable before
// walking there. Bounds from 0 to 9 give 4.5.
Vector2 RoomCentre(const Room& room) {
    return {float(room.lowerBounds.x + room.upperBounds.x) * 0.5f,
            float(room.lowerBounds.y + room.upperBounds.y) * 0.5f};
}

}  // namespace

// The generator below only shifts and xors, so a state of 0 would stay 0 for good; it is replaced
// by 1. The seed's product may wrap, which is well defined for unsigned integers.
AutoplayBot::AutoplayBot(uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (rng_ == 0) rng_ = 1;
}

// Divides the top 24 bits of the state by 2^24, which a float holds exactly, so the result can be
// 0 but never 1. Code that picks an index relies on this: int(Random01() * 8) stays within 0 to 7.
float AutoplayBot::Random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return float(rng_ >> 40) / float(1ull << 24);
}

bool AutoplayBot::Pump(World& world) {
    ++frame_;
    Output out;
    if (GameManager* gameManager = GameManager::Instance()) Think(world, *gameManager, out);
    // Written even without a game manager, so that a button pressed on the frame before still goes
    // up.
    Write(world.input(), out);
    return true;
}

void AutoplayBot::Write(InputState& input, const Output& out) {
    input.SetStick("move", out.move, InputSource::Script);
    input.SetStick("look", out.look, InputSource::Script);
    // A press is a change from up to down: an action asked for in two frames running goes up in between.
    auto press = [&](std::string_view action, bool wanted, bool& down) {
        // A button wanted three frames running goes down, up, down. One that is neither wanted nor
        // held is not written at all.
        const bool now = wanted && !down;
        if (now || down) input.SetButton(action, now, InputSource::Script);
        down = now;
    };
    press("roll", out.roll, rollDown_);
    press("use", out.use, useDown_);
    press("reload", out.reload, reloadDown_);
    press("confirm", out.confirm, confirmDown_);
    static constexpr std::string_view kWeaponActions[] = {"weapon1", "weapon2", "weapon3", "weapon4",
                                                          "weapon5", "weapon6", "weapon7", "weapon8",
                                                          "weapon9", "weapon10"};
    // Weapon keys take turns: the held one goes up first, and a weapon asked for on that frame is
    // dropped. ManageWeapon asks again as long as the need lasts. weaponDown_ counts from 1, with
    // 0 for none held.
    if (weaponDown_ != 0) {
        input.SetButton(kWeaponActions[weaponDown_ - 1], false, InputSource::Script);
        weaponDown_ = 0;
    } else if (out.weapon >= 1 && out.weapon <= 10) {
        input.SetButton(kWeaponActions[out.weapon - 1], true, InputSource::Script);
        weaponDown_ = out.weapon;
    }
}

void AutoplayBot::Think(World& world, GameManager& gameManager, Output& out) {
    const double now = world.time().time;
    // Never below 0.0001, because both senses divide by it and game time may stand still between
    // two frames.
    const float dt = std::max(1e-4f, float(now - lastTime_));
    lastTime_ = now;
    UpdateMap(gameManager);
    SenseFoes(now, dt);
    SenseShots(dt);
    // Searching the world for chests is done on one frame in 15; foes and shots need every frame
    // for their velocities.
    if (frame_ % 15 == 1) SenseChests(world, now);

    Player* player = gameManager.GetPlayer();
    if (!player || !player->entity().activeInHierarchy() || gameManager.IsGameOver()) return;
    PlayerControl* control = player->playerControl;
    const bool waitingToDescend = gameManager.confirmButton && gameManager.confirmButton->activeInHierarchy();
    // The player cannot be steered now, or there is no map to steer by, so the only thing left to
    // do is confirm a waiting descent.
    if (!control || control->isPlayerMovementDisabled || control->isPlayerRolling || map_.empty()) {
        if (waitingToDescend) out.confirm = true;
        return;
    }
    // The doors of a room in a fight are locked: every move stays inside it.
    const EnemySpawner* spawner = EnemySpawner::Instance();
    fightRoom_ = spawner && spawner->isFighting() ? gameManager.GetCurrentRoom() : nullptr;
    if (Dodge(*player, out)) return;
    // The fight room alone is enough: between two enemies the list may be empty while the doors
    // are still locked.
    if (!foes_.empty() || fightRoom_) {
        Fight(*player, out, now);
        return;
    }
    // Chests come before the descent, which is confirmed only when none is left to visit.
    if (VisitChest(*player, out, now)) return;
    if (waitingToDescend) {
        out.confirm = true;
        return;
    }
    ManageWeapon(*player, false, out);
    Explore(*player, out, now);
}

// --- Senses -----------------------------------------------------------------------------------------------

void AutoplayBot::UpdateMap(GameManager& gameManager) {
    const DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return;
    const RoomDictionary& rooms = builder->dungeonBuilderRoomDictionary;
    const Room* first = rooms.empty() ? nullptr : &*rooms.begin();
    // Three signs are compared because one could repeat by chance: a new dungeon may have as many
    // rooms as the old one, or its first room at the same address.
    const bool newLevel = first != mapFirstRoom_ || rooms.size() != mapRoomCount_ ||
                          gameManager.currentDungeonLevelListIndex != mapLevel_;
    if (newLevel) {
        // These hold pointers into the old dungeon's rooms and chests, so none may outlive it.
        unreachableUntil_.clear();
        hasChestSpawner_.clear();
        chests_.clear();
        chestTarget_ = nullptr;
        bossRoom_ = nullptr;
        for (const Room& room : rooms) {
            if (room.roomNodeType && room.roomNodeType->isBossRoom) bossRoom_ = &room;
            if (const InstantiatedRoom* placed = room.instantiatedRoom.Get())
                hasChestSpawner_[&room] =
                    placed->entity().GetComponentInChildren<ChestSpawner>(true) != nullptr;
        }
    }
    // The boss room's doors stay locked until the boss stage opens them.
    const GameState state = gameManager.gameState;
    bossOpen_ = !bossRoom_ || bossRoom_->isClearedOfEnemies || state == GameState::bossStage ||
                state == GameState::engagingBoss;
    // Within a level the map is rebuilt only when the boss room opens or closes. Otherwise just
    // the props are refreshed, every 120 frames.
    if (!newLevel && bossOpen_ == mapBossOpen_) {
        if (frame_ % 120 == 0) map_.RefreshProps();
        return;
    }
    mapFirstRoom_ = first;
    mapRoomCount_ = rooms.size();
    mapBossOpen_ = bossOpen_;
    mapLevel_ = gameManager.currentDungeonLevelListIndex;
    map_.Build(rooms, bossOpen_ ? nullptr : bossRoom_);
    // The path and the target room were chosen on the map just replaced.
    ClearPath();
    roomTarget_ = nullptr;
}

// Collects the active enemies under the spawner with a smoothed velocity, and adds up their
// health, which Fight and the autoplay's progress check both watch.
void AutoplayBot::SenseFoes(double /*now*/, float dt) {
    foes_.clear();
    enemyHealth_ = 0;
    const EnemySpawner* spawner = EnemySpawner::Instance();
    if (!spawner) return;
    std::unordered_map<const Entity*, Vector2> positions;
    for (const Transform* child : spawner->entity().transform().children()) {
        const Entity& e = child->entity();
        if (!e.activeInHierarchy()) continue;
        Enemy* enemy = e.GetComponent<Enemy>();
        if (!enemy || enemy->IsDestroyed()) continue;
        const Vector2 p = e.transform().position().xy();
        Vector2 velocity{};
        if (auto last = lastFoePositions_.find(&e); last != lastFoePositions_.end()) {
            const Vector2 measured = (p - last->second) / dt;
            const Vector2 before = foeVelocities_.count(&e) ? foeVelocities_[&e] : measured;
            // Six tenths of the old value and four of the new, to damp jitter. A foe first seen at
            // rest that then moves at 5 units a second reads 2, then 3.2, then 3.92.
            velocity = before * 0.6f + measured * 0.4f;
        }
        foeVelocities_[&e] = velocity;
        positions[&e] = p;
        foes_.push_back({{&e, p, velocity}, enemy->IsMaterializing()});
        if (enemy->health) enemyHealth_ += enemy->health->currentHealth;
    }
    lastFoePositions_ = std::move(positions);
    // Entries of vanished foes are swept only once they pile up: with 5 foes present, when the
    // table holds more than 36.
    if (foeVelocities_.size() > 4 * lastFoePositions_.size() + 16)
        std::erase_if(foeVelocities_, [&](const auto& v) { return !lastFoePositions_.count(v.first); });
}

void AutoplayBot::SenseShots(float dt) {
    shots_.clear();
    const PoolManager* pools = PoolManager::Instance();
    const Entity* root = pools && pools->objectPoolRoot ? &pools->objectPoolRoot->entity() : nullptr;
    if (!root) return;
    static const int enemyAmmoLayer = Layers::NameToLayer("EnemyAmmo");
    // Finding the pools means looking through every child of the root, so the list is kept until
    // the root changes or 600 frames have passed. The sweep picks up pools that were added or
    // filled since.
    if (root != shotPoolRoot_ || frame_ % 600 == 0) {
        shotPoolRoot_ = root;
        enemyShotPools_.clear();
        for (const Transform* anchor : root->transform().children()) {
            const auto& copies = anchor->children();
            // The first copy's layer speaks for the whole pool; an empty pool is passed over until
            // a later sweep.
            if (!copies.empty() && copies.front()->entity().layer() == enemyAmmoLayer)
                enemyShotPools_.push_back(&anchor->entity());
        }
    }
    std::unordered_map<const Entity*, Vector2> positions;
    // Prefers the movement measured since the last frame. A shot not seen then, or one that moved
    // at 0.1 units a second or less, takes its firing direction times its speed instead.
    auto add = [&](const Entity& e, Vector2 fallbackVelocity) {
        const Vector2 p = e.transform().position().xy();
        Vector2 velocity = fallbackVelocity;
        if (auto last = lastShotPositions_.find(&e); last != lastShotPositions_.end()) {
            const Vector2 measured = (p - last->second) / dt;
            if (measured.SqrMagnitude() > 0.01f) velocity = measured;
        }
        positions[&e] = p;
        shots_.push_back({&e, p, velocity});
    };
    for (const Entity* pool : enemyShotPools_)
        for (const Transform* copy : pool->transform().children()) {
            const Entity& e = copy->entity();
            if (!e.activeInHierarchy()) continue;
            // A copy is either a single shot or a parent whose active children are the shots. The
            // children then start from the pattern's velocity, and measuring corrects it from the
            // second frame.
            if (const Ammo* ammo = e.GetComponent<Ammo>()) {
                add(e, ammo->fireDirectionVector.xy() * ammo->ammoSpeed);
                continue;
            }
            const AmmoPattern* pattern = e.GetComponent<AmmoPattern>();
            const Vector2 patternVelocity =
                pattern ? pattern->fireDirectionVector.xy() * pattern->ammoSpeed : Vector2{};
            for (const Transform* piece : copy->children())
                if (piece->entity().activeInHierarchy() && piece->entity().GetComponent<Ammo>())
                    add(piece->entity(), patternVelocity);
        }
    lastShotPositions_ = std::move(positions);
}

void AutoplayBot::SenseChests(World& world, double /*now*/) {
    std::erase_if(chests_, [](const KnownChest& k) { return !k.chest; });
    for (Chest* chest : world.FindObjectsOfType<Chest>()) {
        auto known = std::find_if(chests_.begin(), chests_.end(),
                                  [&](const KnownChest& k) { return k.chest.Get() == chest; });
        if (known == chests_.end()) {
            chests_.push_back({Weak<Chest>(chest), chest->chestState == ChestState::closed, 0});
            continue;
        }
        // Counts the change from closed to anything else, once. A chest already open when first
        // seen is never counted.
        if (known->wasClosed && chest->chestState != ChestState::closed) {
            known->wasClosed = false;
            ++chestsOpened_;
        }
    }
}

// --- Fighting
// -----------------------------------------------------------------------------------------------

bool AutoplayBot::Sight(Vector2 from, Vector2 to) const {
    // The first stretch is left out: a player pressed against a door or a wall still sees into the room.
    const Vector2 d = to - from;
    const float length = d.Magnitude();
    // So close that nothing is tested; this also keeps a zero length out of the division below.
    if (length < 0.5f) return true;
    return map_.Clear(from + d * (0.4f / length), to, kShotRadius);
}

// Outside a fight every place is allowed. During one, a spot beyond the room's locked doors is
// refused even if the map shows clear floor.
bool AutoplayBot::InFightRoom(Vector2 feet) const {
    return !fightRoom_ || map_.RoomAt(map_.CellAt(feet)) == fightRoom_;
}

// Distance between the point and the shot at its closest within the horizon. A shot at (0, 0)
// moving (10, 0) passes (3, 1) at t = 30 / 100 = 0.3 s, one unit away; with a horizon of 0.2 s it
// only gets to (2, 0), about 1.41 away. A shot flying off gives t = 0, its present distance.
float AutoplayBot::MissDistance(const Mover& shot, Vector2 p, float horizon, float* when) {
    const Vector2 r = p - shot.position;
    const float vv = shot.velocity.SqrMagnitude();
    float t = 0;
    if (vv > 1e-6f) t = std::clamp(Vector2::Dot(r, shot.velocity) / vv, 0.f, horizon);
    if (when) *when = t;
    return Vector2::Distance(shot.position + shot.velocity * t, p);
}

// Rolls when a shot is about to hit the body, to the best of 16 landing points. False leaves the
// frame to the rest of Think: no danger, a roll not ready yet, or every direction blocked.
bool AutoplayBot::Dodge(Player& player, Output& out) {
    const PlayerControl& control = *player.playerControl;
    // With the button still down Write would send its release and no press, so a roll asked for
    // now would be lost.
    if (control.playerRollCooldownTimer > 0 || rollDown_) return false;
    const Vector2 position = player.transform().position().xy();
    const Vector2 body = position + kBody;
    bool danger = false;
    for (const Mover& shot : shots_)
        if (MissDistance(shot, body, kRollHorizon) < kHitDistance) {
            danger = true;
            break;
        }
    if (!danger) return false;
    const float rollDistance = control.movementDetails ? control.movementDetails->rollDistance : 2.f;
    const Vector2 feet = position + kFeet;
    Vector2 best{};
    float bestScore = -1;
    for (int i = 0; i < 16; ++i) {
        const Vector2 h = Heading(i, 16);
        // Measured from a quarter unit out, so that feet touching a wall can still roll away from
        // it.
        if (!map_.Clear(feet + h * 0.25f, feet + h * rollDistance, kFeetRadius)) continue;
        if (!InFightRoom(feet + h * rollDistance)) continue;
        const Vector2 landing = body + h * rollDistance;
        // The roll itself is safe (no damage while rolling): what counts is where it ends.
        float score = 3;
        // The nearest threat decides: the closest a shot comes to the landing point within 0.6 s,
        // or half the distance to a foe, whichever is smaller, up to 3. The random 0.05 added
        // afterwards only separates near ties.
        for (const Mover& shot : shots_)
            score = std::min(score, MissDistance(shot, landing, 0.6f));
        for (const Foe& foe : foes_)
            score = std::min(score, Vector2::Distance(landing, foe.mover.position) * 0.5f);
        score += Random01() * 0.05f;
        if (score > bestScore) {
            bestScore = score;
            best = h;
        }
    }
    // Scores are never negative, so the starting -1 survives only if no direction was open.
    if (bestScore < 0) return false;
    out.move = best;
    out.roll = true;
    return true;
}

// Aims where the foe will be when the shot arrives. The flight time depends on the aim point and
// the aim point on the flight time, so three rounds close in on it: a foe 10 units off, fleeing at
// 5 from an uncharged shot at 20, gives 12.5, 13.13 and 13.28, against an exact 13.33.
Vector2 AutoplayBot::Lead(Vector2 from, const Foe& foe, const Player& player) const {
    const AmmoDetailsSO* ammo = player.activeWeapon ? player.activeWeapon->GetCurrentAmmo() : nullptr;
    const float speed = ammo ? std::max(1.f, 0.5f * (ammo->ammoSpeedMin + ammo->ammoSpeedMax)) : 20.f;
    const float charge = ammo ? ammo->ammoChargeTime : 0.f;
    Vector2 aim = foe.mover.position;
    for (int i = 0; i < 3; ++i) {
        const float t = charge + Vector2::Distance(from, aim) / speed;
        // Looking more than 1.5 s ahead would trust the present velocity too far.
        aim = foe.mover.position + foe.mover.velocity * std::min(t, 1.5f);
    }
    return aim;
}

// Rates a place for the feet, higher being better; the terms trade off in units of distance from
// the preferred range. As q is a feet position, the offsets turn it into the body for shots and
// into the player's position for sight.
float AutoplayBot::ScoreSpot(Vector2 q, Vector2 heading, const Foe& target, float preferred) const {
    float score = -std::fabs(Vector2::Distance(q, target.mover.position) - preferred);
    for (const Foe& foe : foes_) {
        const float d = Vector2::Distance(q, foe.mover.position + foe.mover.velocity * 0.25f);
        // A foe 1.5 units away costs (2.5 - 1.5) * 4 = 4, as much as being 4 units off the
        // preferred range.
        if (d < kCrowdDistance) score -= (kCrowdDistance - d) * 4;
    }
    for (const Mover& shot : shots_) {
        const float miss = MissDistance(shot, q + (kBody - kFeet), 0.6f);
        if (miss < 1.2f) score -= (1.2f - miss) * 5;
    }
    // Favours keeping the current direction: 0.4 for going on, -0.4 for turning back, which stops
    // the player from trembling between two equal spots.
    score += 0.4f * Vector2::Dot(heading, heading_);
    score += 0.3f * float(map_.Clearance(map_.CellAt(q)));
    if (!Sight(q - kFeet, target.mover.position)) score -= 3;
    return score;
}

// Tries 40 random cells of the room and takes the first with clear floor around it, 2.5 to 10
// units from the feet. Nothing is returned if none fits, and callers must allow for that.
std::optional<Vector2> AutoplayBot::OpenSpot(Vector2 feet) {
    const GameManager* gameManager = GameManager::Instance();
    const Room* room = fightRoom_ ? fightRoom_ : gameManager ? gameManager->GetCurrentRoom() : nullptr;
    if (!room) return std::nullopt;
    for (int tries = 0; tries < 40; ++tries) {
        // The extra 1 makes the upper bound reachable: bounds 3 and 12 give 3 + int(0 to just
        // under 10), so 3 to 12.
        const Vector2Int cell{
            room->lowerBounds.x + int(Random01() * float(room->upperBounds.x - room->lowerBounds.x + 1)),
            room->lowerBounds.y + int(Random01() * float(room->upperBounds.y - room->lowerBounds.y + 1))};
        if (map_.Clearance(cell) < 2 || map_.RoomAt(cell) != room) continue;
        const float d = Vector2::Distance(map_.Centre(cell), feet);
        if (d >= 2.5f && d <= 10) return map_.Centre(cell);
    }
    return std::nullopt;
}

// Picks a target, aims, then chooses how to move: a walk out of a standoff first, then a path to a
// target that is hidden or to be closed in on, and otherwise a sidestepping move from 16
// directions. Aim and movement are separate, so the player can shoot while walking.
void AutoplayBot::Fight(Player& player, Output& out, double now) {
    const Vector2 position = player.transform().position().xy();
    const Vector2 feet = position + kFeet;
    const Foe* target = nullptr;
    bool visible = false;
    float bestScore = 1e9f;
    for (const Foe& foe : foes_) {
        const bool seen = Sight(position, foe.mover.position);
        // Distance with penalties: a foe in view at 15 units beats a hidden one at 3, which counts
        // as 23. One still materializing counts as 8 units further.
        const float score = Vector2::Distance(position, foe.mover.position) + (seen ? 0.f : 20.f) +
                            (foe.materializing ? 8.f : 0.f);
        if (score < bestScore) {
            bestScore = score;
            target = &foe;
            visible = seen;
        }
    }
    // A weapon is reloaded only while this is false.
    const bool shooting = target && visible && !target->materializing;
    ManageWeapon(player, shooting, out);
    if (!target) {
        // The fight goes on, its next enemy not out yet: wait in the open middle of the room.
        const GameManager* gameManager = GameManager::Instance();
        const Room* room = gameManager ? gameManager->GetCurrentRoom() : nullptr;
        if (!room) return;
        const std::optional<Vector2Int> middle = map_.NearestStandable(
            map_.CellAt(RoomCentre(*room)), std::max(room->upperBounds.x - room->lowerBounds.x, 4), 2, room);
        if (middle && Vector2::Distance(feet, map_.Centre(*middle)) > 1.5f &&
            PlanTo(feet, map_.Centre(*middle), now, false))
            FollowPath(feet, out, now);
        return;
    }
    if (shooting) {
        const Vector2 from = player.activeWeapon ? player.activeWeapon->GetShootPosition().xy() : position;
        const Vector2 aim = Lead(from, *target, player) - from;
        if (aim.SqrMagnitude() > 1e-6f) out.look = aim.Normalized();
    }
    // Health taken off the enemies shows the fight moves on. A standoff (shots into a wall the map does
    // not show, enemies that cannot find a way to the player, a target out of sight with no way to it)
    // ends with the player walking up to the target, and the next time with a walk to another spot of
    // the room.
    bool anyMaterializing = false;
    for (const Foe& foe : foes_)
        anyMaterializing = anyMaterializing || foe.materializing;
    // A materializing foe also restarts the clock, so waiting for it to appear does not count as a
    // standoff.
    if (enemyHealth_ != lastEnemyHealth_ || anyMaterializing) {
        lastEnemyHealth_ = enemyHealth_;
        healthTakenAt_ = now;
    } else if (now - healthTakenAt_ > kFutileSeconds) {
        // Restarted here too, so that each answer to a standoff gets another four seconds to work
        // before the next is tried.
        healthTakenAt_ = now;
        standoffs_ += 1;
        if (shooting && standoffs_ % 2 == 1) {
            closeInUntil_ = now + kCloseInSeconds;
        } else if (const std::optional<Vector2> spot = OpenSpot(feet)) {
            repositionTo_ = *spot;
            repositionUntil_ = now + kCloseInSeconds;
            // Without this PlanTo could keep following the old path until its replanning interval
            // has passed.
            ClearPath();
        }
    }
    if (now < repositionUntil_) {
        if (PlanTo(feet, repositionTo_, now, false) && FollowPath(feet, out, now)) return;
        // The spot was reached or there is no way to it; the rest of the fight takes over on this
        // same frame.
        repositionUntil_ = 0;
    }
    if (!visible || now < closeInUntil_) {
        if (PlanTo(feet, target->mover.position + kFeet, now, false)) FollowPath(feet, out, now);
        return;
    }
    // The moves below leave the planned route, so a later walk has to be planned from where the
    // player then stands.
    ClearPath();
    if (headingAt_ < 0 || frame_ % kHeadingFrames == 0) {
        const float moveSpeed = player.playerControl->moveSpeed > 0 ? player.playerControl->moveSpeed : 6.f;
        // About 0.15 s of walking: 0.9 units at a speed of 6, kept between 0.5 and 1.5.
        const float step = std::clamp(moveSpeed * 0.15f, 0.5f, 1.5f);
        Vector2 best{};
        // Standing still is the score to beat; if no direction does, best stays zero and the
        // player holds its place.
        float bestSpot = ScoreSpot(feet, {}, *target, kPreferredRange) + Random01() * 0.1f;
        for (int i = 0; i < 16; ++i) {
            const Vector2 h = Heading(i, 16);
            // From a little way out: feet pressed against a wall or a door still choose the way off it.
            if (!map_.Clear(feet + h * 0.25f, feet + h * (step + 0.4f), kFeetRadius)) continue;
            if (!InFightRoom(feet + h * (step + 0.4f))) continue;
            const float spot = ScoreSpot(feet + h * step, h, *target, kPreferredRange) + Random01() * 0.1f;
            if (spot > bestSpot) {
                bestSpot = spot;
                best = h;
            }
        }
        if (best.SqrMagnitude() == 0 && map_.Clearance(map_.CellAt(feet)) < 2) {
            // Hemmed in: back to open floor.
            if (const std::optional<Vector2Int> open = map_.NearestStandable(map_.CellAt(feet), 4, 2))
                best = (map_.Centre(*open) - feet).Normalized();
        }
        heading_ = best;
        headingAt_ = now;
    }
    out.move = heading_;
    // A heading the map allows but something solid blocks (a locked door, a prop, an enemy's body): after
    // a second without headway, a step towards open floor of the room.
    if (now - fightHeadwayAt_ > 1.5 * kHeadwaySeconds || heading_.SqrMagnitude() == 0) {
        fightHeadwayFrom_ = feet;
        fightHeadwayAt_ = now;
    } else if (now - fightHeadwayAt_ >= kHeadwaySeconds) {
        if (Vector2::Distance(feet, fightHeadwayFrom_) < 0.3f) {
            const std::optional<Vector2Int> open = map_.NearestStandable(map_.CellAt(feet), 6, 2, fightRoom_);
            sidestep_ = open ? (map_.Centre(*open) - feet).Normalized() : -heading_;
            // A direction has length 1, so a smaller value means it came out as zero, as when the
            // feet are already on the chosen cell's centre. Any of eight directions will then do.
            if (sidestep_.SqrMagnitude() < 0.5f) sidestep_ = Heading(int(Random01() * 8), 8);
            sidestepUntil_ = now + 2 * kSidestepSeconds;
        }
        fightHeadwayFrom_ = feet;
        fightHeadwayAt_ = now;
    }
    // Overrides only this frame's move; heading_ is kept and applies again once the sidestep is
    // over.
    if (now < sidestepUntil_) out.move = sidestep_;
}

// Changes to the first weapon with rounds when the current one has none at all; otherwise tops up
// the clip while no enemy can be shot at.
void AutoplayBot::ManageWeapon(Player& player, bool inSight, Output& out) {
    const Weapon* weapon = player.activeWeapon ? player.activeWeapon->GetCurrentWeapon() : nullptr;
    if (!weapon || !weapon->weaponDetails) return;
    const WeaponDetailsSO& details = *weapon->weaponDetails;
    if (!HasAmmo(*weapon)) {
        // Only the first ten slots have a key, and the keys count from 1.
        for (size_t i = 0; i < player.weaponList.size() && i < 10; ++i)
            if (HasAmmo(*player.weaponList[i])) {
                out.weapon = int(i) + 1;
                return;
            }
        return;
    }
    if (inSight || weapon->isWeaponReloading || details.hasInfiniteClipCapacity) return;
    // The total includes what is in the clip: 30 in all with 30 in the clip leaves nothing to
    // load.
    const bool more =
        details.hasInfiniteAmmo || weapon->weaponRemainingAmmo > weapon->weaponClipRemainingAmmo;
    if (weapon->weaponClipRemainingAmmo < details.weaponClipAmmoCapacity && more) out.reload = true;
}

// --- Walking
// ------------------------------------------------------------------------------------------------

bool AutoplayBot::PlanTo(Vector2 from, Vector2 goal, double now, bool force) {
    // A path under four seconds old is kept while the goal has moved less than 1.5 units from the
    // one it was planned for, so a foe shuffling about does not cause a search every frame.
    const bool fresh =
        !path_.empty() && now - pathPlannedAt_ < kPathLifetime && Vector2::Distance(goal, pathGoal_) < 1.5f;
    // True here means there is a path to follow, possibly to a slightly outdated goal. The
    // interval holds back only a path that exists, so after a failed search the next call searches
    // again at once.
    if (!force && (fresh || (now - pathPlannedAt_ < kReplanInterval && !path_.empty()))) return true;
    pathPlannedAt_ = now;
    pathGoal_ = goal;
    Vector2 target = goal;
    // The goal may lie in a wall or on a prop; the nearest standable cell within 3 takes its
    // place, and without one there is no path.
    if (!map_.Walkable(map_.CellAt(goal))) {
        const std::optional<Vector2Int> near = map_.NearestStandable(map_.CellAt(goal), 3, 1);
        if (!near) {
            ClearPath();
            return false;
        }
        target = map_.Centre(*near);
    }
    Vector2 start = from;
    // Feet pushed into a blocked cell start from a free one nearby. If there is none within 2
    // cells, the search starts from where they are.
    if (!map_.Walkable(map_.CellAt(from)))
        if (const std::optional<Vector2Int> near = map_.NearestStandable(map_.CellAt(from), 2, 1))
            start = map_.Centre(*near);
    path_ = map_.Path(start, target);
    pathIndex_ = 0;
    return !path_.empty();
}

// Steers towards the next useful point of the path. False means that nothing was steered: there
// was no path, or its end has been reached and it is now cleared.
bool AutoplayBot::FollowPath(Vector2 position, Output& out, double now) {
    if (path_.empty()) return false;
    if (now - headwayAt_ > kHeadwaySeconds * 1.5) {
        // The last step along a path was a while ago: headway counts from here.
        headwayFrom_ = position;
        headwayAt_ = now;
    }
    while (pathIndex_ < path_.size() && Vector2::Distance(position, path_[pathIndex_]) < 0.35f)
        ++pathIndex_;
    if (pathIndex_ >= path_.size()) {
        ClearPath();
        return false;
    }
    // The furthest of the next few points in a straight, clear line.
    for (size_t k = std::min(path_.size() - 1, pathIndex_ + 4); k > pathIndex_; --k)
        if (map_.Clear(position, path_[k], kFeetRadius)) {
            // Skips the points between, which cuts the corners of a cell-by-cell path. If no later
            // point is in clear line, the current one stays the aim.
            pathIndex_ = k;
            break;
        }
    const Vector2 toward = path_[pathIndex_] - position;
    if (toward.SqrMagnitude() > 1e-6f) out.move = toward.Normalized();
    if (now - headwayAt_ >= kHeadwaySeconds) {
        if (Vector2::Distance(position, headwayFrom_) < kHeadwayDistance) {
            // A quarter turn from the blocked direction: moving (1, 0) gives (0, 1), or its
            // opposite on the toss of a coin.
            const Vector2 side{-out.move.y, out.move.x};
            sidestep_ = Random01() < 0.5f ? side : -side;
            if (sidestep_.SqrMagnitude() < 0.5f) sidestep_ = Heading(int(Random01() * 8), 8);
            sidestepUntil_ = now + kSidestepSeconds;
            // Makes the path look ancient, so the next PlanTo searches again from the new
            // position.
            pathPlannedAt_ = -1e9;
        }
        headwayFrom_ = position;
        headwayAt_ = now;
    }
    if (now < sidestepUntil_) out.move = sidestep_;
    return true;
}

// Goes to the nearest chest not yet empty and uses it until it is. True means the chest has this
// frame, even if the player only stands and waits; false lets Think go on.
bool AutoplayBot::VisitChest(Player& player, Output& out, double now) {
    const Vector2 position = player.transform().position().xy();
    const Vector2 feet = position + kFeet;
    Chest* best = nullptr;
    float bestDistance = 1e9f;
    for (const KnownChest& known : chests_) {
        Chest* chest = known.chest.Get();
        if (!chest || !chest->entity().activeInHierarchy() || !chest->isEnabled) continue;
        if (chest->chestState == ChestState::empty || known.givenUpUntil > now) continue;
        const float d = Vector2::Distance(position, chest->entity().transform().position().xy());
        if (d < bestDistance) {
            bestDistance = d;
            best = chest;
        }
    }
    if (!best) {
        chestTarget_ = nullptr;
        return false;
    }
    auto giveUp = [&] {
        // Later than any game time, so a chest given up stays so for as long as its entry is kept.
        for (KnownChest& known : chests_)
            if (known.chest.Get() == best) known.givenUpUntil = 1e300;
        chestTarget_ = nullptr;
        ClearPath();
    };
    // A new target gets its full patience and a path of its own.
    if (best != chestTarget_) {
        chestTarget_ = best;
        chestStartedAt_ = now;
        ClearPath();
    }
    if (now - chestStartedAt_ > kChestPatience) {
        giveUp();
        return false;
    }
    const Vector2 at = best->entity().transform().position().xy();
    if (Vector2::Distance(position, at) < kUseDistance) {
        if (now >= nextUseAt_) {
            out.use = true;
            nextUseAt_ = now + kUseInterval;
        }
        // Holds the player in place between presses; returning false would send it off exploring
        // with the chest half used.
        return true;
    }
    // Aims for floor next to the chest and not for the chest's own position, which the map may not
    // let the player stand on.
    const std::optional<Vector2Int> beside = map_.NearestStandable(map_.CellAt(at), 3, 1);
    if (!beside || !PlanTo(feet, map_.Centre(*beside), now, false)) {
        giveUp();
        return false;
    }
    // The path has ended just out of reach, so the last bit is walked straight at the chest.
    if (!FollowPath(feet, out, now)) out.move = (at - position).Normalized();
    return true;
}

// Keeps one target room until it is done with or proves out of reach, so the player does not waver
// between two rooms at similar distances. With no room wanted it leaves the output as it is.
void AutoplayBot::Explore(Player& player, Output& out, double now) {
    const Vector2 position = player.transform().position().xy();
    const Vector2 feet = position + kFeet;
    const DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return;
    // A room is wanted if it still has enemies, or if it was never visited and holds a chest
    // spawner. The boss room is left out until its doors open.
    auto wanted = [&](const Room& room) {
        if (!room.instantiatedRoom || (&room == bossRoom_ && !bossOpen_)) return false;
        if (auto it = unreachableUntil_.find(&room); it != unreachableUntil_.end() && it->second > now)
            return false;
        if (!room.isClearedOfEnemies) return true;
        auto chest = hasChestSpawner_.find(&room);
        return !room.isPreviouslyVisited && chest != hasChestSpawner_.end() && chest->second;
    };
    if (roomTarget_ && !wanted(*roomTarget_)) {
        roomTarget_ = nullptr;
        ClearPath();
    }
    if (!roomTarget_) {
        float bestDistance = 1e9f;
        for (const Room& room : builder->dungeonBuilderRoomDictionary) {
            if (!wanted(room)) continue;
            // Fights come before rooms kept only for their chest.
            const float d = Vector2::Distance(feet, map_.Centre(map_.CellAt(RoomCentre(room)))) +
                            (room.isClearedOfEnemies ? 200.f : 0.f);
            // The 200 added for a cleared room puts a chest 10 units away (210) behind a fight 150
            // units away.
            if (d < bestDistance) {
                bestDistance = d;
                roomTarget_ = &room;
            }
        }
        if (!roomTarget_) return;
        ClearPath();
    }
    const Room& room = *roomTarget_;
    // The longer side, so that the search for standing room can cover the room from its middle.
    const int reach =
        std::max(room.upperBounds.x - room.lowerBounds.x, room.upperBounds.y - room.lowerBounds.y);
    std::optional<Vector2Int> goal = map_.NearestStandable(map_.CellAt(RoomCentre(room)), reach, 2, &room);
    // A narrow room may have no cell with that much clearance, so a tighter one is accepted.
    if (!goal) goal = map_.NearestStandable(map_.CellAt(RoomCentre(room)), reach, 1, &room);
    const bool planned = goal && PlanTo(feet, map_.Centre(*goal), now, false);
    if (!planned || !FollowPath(feet, out, now)) {
        // No way there, or there and nothing happened: another room first.
        unreachableUntil_[&room] = now + kUnreachableSeconds;
        roomTarget_ = nullptr;
        ClearPath();
    }
}

}  // namespace mh
