#pragma once
// Shows the on-screen controls to players who use the touch screen and hides them from mouse, keyboard
// and gamepad players: each frame, the children of its entity are active while the input says touch
// controls are wanted (a touch platform from the start, or after the first touch; hidden again once the
// mouse, the keyboard or a pad is used). A stick let go by hiding it reads zero again.
//
//   { "name": "Controls", "components": [ { "type": "Canvas" }, { "type": "TouchControls" } ], ... }

#include "platform/runtime/Component.h"

namespace mh {

class TouchControls : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Off: always shown (a test scene or a phone build that wants them fixed).
    bool followInput = true;
    bool shown() const { return shown_; }

private:
    void Show(bool shown);
    bool shown_ = true;
    bool applied_ = false;
};

}  // namespace mh
