#include "player/CameraTarget.h"

#include "platform/render/CameraTargetGroup.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "player/Player.h"

namespace mh {

void CameraTarget::Fields(FieldVisitor& v) {
    v("cursorTarget", cursorTarget);
}

void CameraTarget::OnCreate() {
    cinemachineTargetGroup = GetComponent<CameraTargetGroup>();
}

void CameraTarget::Start() {
    SetCinemachineTargetGroup();
}

Player* CameraTarget::FindPlayer() {
    if (Player* player = player_.Get()) return player;
    // The game manager makes the player from the chosen character and initialises it with that
    // character, so the initialised Player is the one in play; a scene without a game manager has only
    // its own Player.
    Player* found = nullptr;
    for (Player* player : world().FindObjectsOfType<Player>(true)) {
        if (player->playerDetails) {
            found = player;
            break;
        }
        if (!found) found = player;
    }
    player_ = found;
    return player_.Get();
}

void CameraTarget::SetCinemachineTargetGroup() {
    Player* player = FindPlayer();
    if (!cinemachineTargetGroup || !player) return;
    CameraTargetGroupMember playerMember;
    playerMember.target = &player->entity();
    playerMember.weight = 1;
    playerMember.radius = 2.5f;
    CameraTargetGroupMember cursorMember;
    cursorMember.target = cursorTarget;
    cursorMember.weight = 1;
    cursorMember.radius = 1;
    cinemachineTargetGroup->targets = {playerMember, cursorMember};
    groupSet_ = true;
}

void CameraTarget::Update() {
    // A player made after the rig's first frame (a scene without a game manager) still gets followed.
    if (!groupSet_) SetCinemachineTargetGroup();
    Player* player = FindPlayer();
    if (cursorTarget && player) cursorTarget->transform().SetPosition(player->GetPlayerPosition());
}

}  // namespace mh
