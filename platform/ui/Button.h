#pragma once
// A control pressed by the mouse or a finger: it clicks once when a pointer that went down over it is
// released over it; a pointer released elsewhere clicks nothing. Its image takes the colour of its state
// (normal, highlighted under the mouse or while a FocusNavigator shows it selected, pressed, disabled).
// onClick runs the authored operations, then the code's listeners.

#include <span>

#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/UiEvent.h"

namespace mh {

class Image;

enum class ButtonState : uint8_t { Normal, Highlighted, Pressed, Disabled };

class Button : public Component, public PointerTarget {
public:
    bool interactable = true;
    Image* targetGraphic = nullptr;  // the image tinted by state; its own entity's image when not authored
    Color normalColor = Color::White();
    Color highlightedColor{0.9f, 0.9f, 0.9f, 1};
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    UiEvent onClick;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;
    void Update() override;

    // Clicks from code, as a pointer would (nothing happens when the button cannot be pressed).
    void Press();
    // Its own flag and every group above it allow it.
    bool IsInteractable() const;
    ButtonState state() const;
    // The mouse rests over it (set by the canvas each frame).
    void SetHovered(bool hovered);
    // A navigator shows it as the selection.
    void SetFocused(bool focused);
    bool focused() const { return focused_; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerCancel() override;

private:
    void ApplyTint();
    bool hovered_ = false;
    bool focused_ = false;
    bool pointerOver_ = false;  // the pressing pointer is over the button
};

}  // namespace mh
