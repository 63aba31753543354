/*
 * Switches the direct children of its entity on or off to match the input state, at Start and then
 * whenever the answer changes.
 */
#include "platform/ui/TouchControls.h"

#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"

namespace mh {

void TouchControls::Fields(FieldVisitor& v) {
    v("followInput", followInput);
}

void TouchControls::Start() {
    Show(!followInput || world().input().touchControlsWanted());
}

void TouchControls::Update() {
    if (followInput) Show(world().input().touchControlsWanted());
}

void TouchControls::Show(bool shown) {
    // applied_ lets the first call through even when it matches shown_'s initial true. Later calls
    // with the same answer leave the children as they are.
    if (applied_ && shown == shown_) return;
    shown_ = shown;
    applied_ = true;
    for (Transform* child : transform().children())
        child->entity().SetActive(shown);
}

}  // namespace mh
