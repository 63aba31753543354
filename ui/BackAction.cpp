/*
 * Checks the "back" button every frame and invokes onBack on a press; OnCreate binds the event
 * beforehand.
 */
#include "ui/BackAction.h"

#include "platform/input/Input.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void BackAction::Fields(FieldVisitor& v) {
    v("onBack", onBack.calls);
}

void BackAction::OnCreate() {
    onBack.Bind();
}

void BackAction::Update() {
    if (Input::GetButtonDown("back")) Back();
}

void BackAction::Back() {
    onBack.Invoke();
}

}  // namespace mh
