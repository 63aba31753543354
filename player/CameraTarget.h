#pragma once
// Gives the follow camera's target group its two members: the player (weight 1, radius 2.5) and an
// auxiliary cursor target (weight 1, radius 1) that it keeps on the player every frame, so the camera
// frames the player. Sits beside the CameraTargetGroup in the camera rig; the player is the one the game
// manager made and initialised with the chosen character (or, in a scene without one, the scene's only
// Player). It finds that Player itself, so the player's parts never reach up to the game flow.

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class CameraTargetGroup;
class Entity;
class Player;

class CameraTarget : public Component {
public:
    CameraTargetGroup* cinemachineTargetGroup = nullptr;
    // Authored: the second member of the group.
    Entity* cursorTarget = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void SetCinemachineTargetGroup();
    Player* FindPlayer();
    Weak<Player> player_;
    bool groupSet_ = false;
};

}  // namespace mh
