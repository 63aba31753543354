#pragma once
// A small player for the control, movement, animation and weapon tests: the real components on a
// template of the test's own (a circle body, a weapon on a rotation point, an animator declaring every
// parameter), three weapons A, B and C, and a probe that records every request the control raises.

#include <functional>
#include <string>
#include <vector>

#include "core/AimWeaponEvent.h"
#include "core/FireWeaponEvent.h"
#include "core/IdleEvent.h"
#include "core/MovementByVelocityEvent.h"
#include "core/MovementToPositionEvent.h"
#include "core/ReloadWeaponEvent.h"
#include "core/SetActiveWeaponEvent.h"
#include "platform/input/Input.h"
#include "platform/runtime/Component.h"
#include "support/TestWorld.h"

namespace mh {

class Entity;
class Player;
class PlayerControl;
class Weapon;
struct PlayerDetailsSO;
struct WeaponDetailsSO;

namespace test {

// Records the requests raised on its entity's channels, in order.
class RequestProbe : public Component {
public:
    int idles = 0;
    std::vector<MovementByVelocityArgs> velocities;
    std::vector<MovementToPositionArgs> moves;
    std::vector<AimWeaponEventArgs> aims;
    std::vector<FireWeaponEventArgs> fires;
    std::vector<Weapon*> activeWeapons;
    std::vector<ReloadWeaponEventArgs> reloads;

    void OnEnable() override;
    void OnDisable() override;
    void Clear();

private:
    void OnIdle(IdleEvent&) { ++idles; }
    void OnVelocity(MovementByVelocityEvent&, const MovementByVelocityArgs& a) { velocities.push_back(a); }
    void OnMove(MovementToPositionEvent&, const MovementToPositionArgs& a) { moves.push_back(a); }
    void OnAim(AimWeaponEvent&, const AimWeaponEventArgs& a) { aims.push_back(a); }
    void OnFire(FireWeaponEvent&, const FireWeaponEventArgs& a) { fires.push_back(a); }
    void OnSetActive(SetActiveWeaponEvent&, const SetActiveWeaponEventArgs& a) {
        activeWeapons.push_back(a.weapon);
    }
    void OnReload(ReloadWeaponEvent&, const ReloadWeaponEventArgs& a) { reloads.push_back(a); }
};

class PlayerTest : public WorldTest {
protected:
    // Frames of one physics step each, so a frame moves a roll by exactly one step.
    static constexpr float kFrame = 0.02f;

    PlayerTest();

    // Writes the character with these starting weapons ("A", "B", "C") and starting weapon ("" for none),
    // and the movement details, then makes the player at position and initialises it. Nothing has run a
    // frame yet.
    Player* MakePlayer(
        std::vector<std::string> startingWeapons = {"A", "B", "C"}, std::string startingWeapon = "A",
        Vector2 position = {0, 0},
        std::string movement = R"({ "rollSpeed": 10, "rollDistance": 4, "rollCooldownTime": 0.5 })");
    const WeaponDetailsSO* WeaponAsset(const std::string& name) const;
    // One frame: the input as the backend would set it (after the previous frame's state moves on).
    void Frame(const std::function<void(InputState&)>& input = {});
    void Frames(int n, const std::function<void(InputState&)>& input = {});
    // A solid wall (a static box) centred at position.
    Entity* Wall(Vector2 position, Vector2 size);

    Player* player = nullptr;
    PlayerControl* control = nullptr;
    RequestProbe* probe = nullptr;
};

}  // namespace test
}  // namespace mh
