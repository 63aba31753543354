#pragma once
// An on-screen button of the game's controls (roll, use, reload, weapon switching, pause, map): it holds
// its action (InputState's named button, from the touch source) while a finger is on it, so it presses
// what the matching key and pad button press, the moment the finger lands. It tints its image while held.
// Like the on-screen sticks, it shows only while touch controls are wanted (TouchControls.h).
//
//   { "type": "OnScreenButton", "fields": { "action": "roll" } }

#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/ui/PointerTarget.h"

namespace mh {

class Image;

class OnScreenButton : public Component, public PointerTarget {
public:
    std::string action;
    // The image tinted while held; its own entity's when not authored.
    Image* targetGraphic = nullptr;
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;

    // Holds or lets go of the action, as a finger would.
    void SetHeld(bool held);
    bool held() const { return held_; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerCancel() override;

private:
    void Tint(bool pressed);
    bool held_ = false;
};

}  // namespace mh
