#include "player/PlayerActionButton.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/ui/Image.h"

namespace mh {

void PlayerActionButton::Fields(FieldVisitor& v) {
    v("action", action);
    v("targetGraphic", targetGraphic);
    v("pressedColor", pressedColor);
}

void PlayerActionButton::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Image>();
}

void PlayerActionButton::OnDisable() {
    ReleasePointer();
    Tint(false);
}

void PlayerActionButton::Press() {
    // The player is made by the game manager, not by the scene, so the control is looked up at the press.
    if (PlayerControl* control = world().FindObjectOfType<PlayerControl>()) control->PressAction(action);
}

void PlayerActionButton::OnPointerDown(const PointerEvent& /*event*/) {
    Tint(true);
    Press();
}

void PlayerActionButton::OnPointerUp(const PointerEvent& /*event*/) {
    Tint(false);
}

void PlayerActionButton::OnPointerCancel() {
    Tint(false);
}

void PlayerActionButton::Tint(bool pressed) {
    if (targetGraphic) targetGraphic->SetTint(pressed ? pressedColor : Color::White());
}

}  // namespace mh
