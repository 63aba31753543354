/*
 * Turns pointer, hover and focus signals into one state, tints the target image by it and runs
 * onClick. The setters and pointer callbacks store flags, and state() works the result out afresh
 * on each call, so ApplyTint has to follow a change for it to show. A click from a pointer and one
 * from code both go through Press.
 */
#include "platform/ui/Button.h"

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace mh {

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("onClick", onClick.calls);
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Image>();
    onClick.Bind();
    ApplyTint();
}

void Button::OnDisable() {
    ReleasePointer();
    hovered_ = false;
    pointerOver_ = false;
}

// Repeated each frame because interactable and the groups above can change without telling the
// button.
void Button::Update() {
    ApplyTint();
}

bool Button::IsInteractable() const {
    return interactable && GroupsAllowInteraction(entity());
}

// The order is the precedence: disabled hides a press, and a press hides hover. A press dragged
// off the button shows as highlighted or normal.
ButtonState Button::state() const {
    if (!IsInteractable()) return ButtonState::Disabled;
    if (isPressed() && pointerOver_) return ButtonState::Pressed;
    if (hovered_ || focused_) return ButtonState::Highlighted;
    return ButtonState::Normal;
}

void Button::SetHovered(bool hovered) {
    hovered_ = hovered;
    ApplyTint();
}

void Button::SetFocused(bool focused) {
    focused_ = focused;
    ApplyTint();
}

void Button::ApplyTint() {
    if (!targetGraphic) return;
    switch (state()) {
        case ButtonState::Normal:
            targetGraphic->SetTint(normalColor);
            break;
        case ButtonState::Highlighted:
            targetGraphic->SetTint(highlightedColor);
            break;
        case ButtonState::Pressed:
            targetGraphic->SetTint(pressedColor);
            break;
        case ButtonState::Disabled:
            targetGraphic->SetTint(disabledColor);
            break;
    }
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent& event) {
    pointerOver_ = event.isOver;
    ApplyTint();
}

void Button::OnPointerDrag(const PointerEvent& event) {
    pointerOver_ = event.isOver;
    ApplyTint();
}

// The pressed look goes before onClick runs; event.isOver still says where the release happened.
void Button::OnPointerUp(const PointerEvent& event) {
    pointerOver_ = false;
    ApplyTint();
    if (event.isOver) Press();
}

void Button::OnPointerCancel() {
    pointerOver_ = false;
    ApplyTint();
}

}  // namespace mh
