#pragma once
// An on-screen button of the player's controls (roll, use, reload, weapon switching). It acts the moment
// a finger lands on it, like a key, and tints its image while held. It presses the action on the scene's
// PlayerControl, the same one the keys and the gamepad press.

#include <span>

#include "platform/Component.h"
#include "platform/FieldVisitor.h"
#include "platform/Math.h"
#include "platform/ui/PointerTarget.h"
#include "player/PlayerControl.h"

namespace mh {

class Image;

inline std::span<const EnumName<PlayerControlAction>> EnumNames(PlayerControlAction*) {
    static const EnumName<PlayerControlAction> names[] = {
        {PlayerControlAction::Roll, "Roll"},
        {PlayerControlAction::Use, "Use"},
        {PlayerControlAction::Reload, "Reload"},
        {PlayerControlAction::NextWeapon, "NextWeapon"},
        {PlayerControlAction::PreviousWeapon, "PreviousWeapon"},
        {PlayerControlAction::WeaponToFront, "WeaponToFront"}};
    return names;
}

class PlayerActionButton : public Component, public PointerTarget {
public:
    PlayerControlAction action = PlayerControlAction::Roll;
    // The image tinted while held; its own entity's when not authored.
    Image* targetGraphic = nullptr;
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;

    // Presses the action as a touch would.
    void Press();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerCancel() override;

private:
    void Tint(bool pressed);
};

}  // namespace mh
