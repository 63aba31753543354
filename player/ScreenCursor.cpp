/*
 * Draws an image at the pointer's position in place of the system pointer, which stays hidden from
 * creation until destruction.
 */
#include "player/ScreenCursor.h"

#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void ScreenCursor::OnCreate() {
    world().input().SetPointerVisible(false);
    image_ = GetComponent<Image>();
    if (image_) image_->SetEnabled(false);
}

void ScreenCursor::OnDestroy() {
    world().input().SetPointerVisible(true);
}

void ScreenCursor::Update() {
    const InputState& input = world().input();
    // Both must hold: a mouse that has not moved yet, or a gamepad used last, keeps the image
    // hidden.
    bool show = input.pointerHasMoved() && input.lastDevice() == InputDeviceKind::KeyboardMouse;
    if (show != shown_ && image_) image_->SetEnabled(show);
    shown_ = show;
    // Followed even while hidden, so the image is already in place when it appears.
    Vector2 pointer = Input::mousePosition();
    if (auto* rect = GetComponent<RectTransform>()) {
        rect->SetScreenPosition(pointer);
    } else {
        transform().SetPosition({pointer.x, pointer.y, 0});
    }
}

}  // namespace mh
