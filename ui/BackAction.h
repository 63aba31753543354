#pragma once
// The way back out of a screen: when the player asks to go back (the input action "back": Escape, a pad's
// B), onBack runs its authored operations and then the listeners code added (a menu that opened the screen
// adds its own). With neither, going back does nothing.

#include "platform/runtime/Component.h"
#include "platform/ui/UiEvent.h"

namespace mh {

class BackAction : public Component {
public:
    UiEvent onBack;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Update() override;
    // Goes back, as the action does.
    void Back();
};

}  // namespace mh
