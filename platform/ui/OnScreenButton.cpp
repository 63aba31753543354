/*
 * Turns pointer calls into a held state: down holds, while up, cancel and disabling let go. They
 * all go through SetHeld, which tints the image and passes the change to the named input action.
 */
#include "platform/ui/OnScreenButton.h"

#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Image.h"

namespace mh {

void OnScreenButton::Fields(FieldVisitor& v) {
    v("action", action);
    v("targetGraphic", targetGraphic);
    v("pressedColor", pressedColor);
}

void OnScreenButton::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Image>();
}

// ReleasePointer does not call back, so the action has to be let go here or it would stay held.
void OnScreenButton::OnDisable() {
    ReleasePointer();
    SetHeld(false);
}

// A repeated state returns early, so the action is written once per change.
void OnScreenButton::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    Tint(held);
    if (!action.empty()) world().input().SetButtonNextFrame(action, held, InputSource::Touch);
}

void OnScreenButton::OnPointerDown(const PointerEvent& /*event*/) {
    SetHeld(true);
}

void OnScreenButton::OnPointerUp(const PointerEvent& /*event*/) {
    SetHeld(false);
}

void OnScreenButton::OnPointerCancel() {
    SetHeld(false);
}

void OnScreenButton::Tint(bool pressed) {
    if (targetGraphic) targetGraphic->SetTint(pressed ? pressedColor : Color::White());
}

}  // namespace mh
