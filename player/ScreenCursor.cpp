#include "player/ScreenCursor.h"

#include "platform/Entity.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace mh {

void ScreenCursor::OnCreate() {
    world().input().SetPointerVisible(false);
}

void ScreenCursor::OnDestroy() {
    world().input().SetPointerVisible(true);
}

void ScreenCursor::Update() {
    Vector2 pointer = Input::mousePosition();
    if (auto* rect = GetComponent<RectTransform>()) {
        rect->SetScreenPosition(pointer);
    } else {
        transform().SetPosition({pointer.x, pointer.y, 0});
    }
}

}  // namespace mh
