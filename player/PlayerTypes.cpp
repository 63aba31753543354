/*
 * Ties the names of the player's components to their classes in the registry; for PlayerControl it
 * also ties operation names to three of its methods.
 */
#include "player/PlayerTypes.h"

#include "platform/runtime/ComponentRegistry.h"
#include "player/AimWeapon.h"
#include "player/AnimatePlayer.h"
#include "player/CameraTarget.h"
#include "player/FixedLook.h"
#include "player/Idle.h"
#include "player/MovementByVelocity.h"
#include "player/MovementToPosition.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "player/ScreenCursor.h"
#include "player/StickMover.h"

namespace mh {

void RegisterPlayerTypes(ComponentRegistry& registry) {
    registry.Register<Player>("Player");
    // The strings stand apart from the C++ names, so renaming a method leaves its operation's name
    // unchanged. Update skips SwitchWeaponInput while the player is disabled or rolling; a call
    // through the operation bypasses that check and can change weapons even then.
    registry.Register<PlayerControl>("PlayerControl")
        .Operation("EnablePlayer", &PlayerControl::EnablePlayer)
        .Operation("DisablePlayer", &PlayerControl::DisablePlayer)
        .Operation("SwitchWeaponInput", &PlayerControl::SwitchWeaponInput);
    registry.Register<MovementByVelocity>("MovementByVelocity");
    registry.Register<MovementToPosition>("MovementToPosition");
    registry.Register<Idle>("Idle");
    registry.Register<AnimatePlayer>("AnimatePlayer");
    registry.Register<AimWeapon>("AimWeapon");
    registry.Register<CameraTarget>("CameraTarget");
    registry.Register<ScreenCursor>("ScreenCursor");
    registry.Register<FixedLook>("FixedLook");
    registry.Register<StickMover>("StickMover");
}

}  // namespace mh
