#pragma once
// An interface image in place of the system pointer: it hides the pointer and follows it every frame. It
// is drawn only for a mouse player: not before the pointer has first moved, and not while the player
// uses the touch screen or a pad. The pointer comes back when the cursor goes (the scene ends), so the
// next scene is not left without one.

#include "platform/runtime/Component.h"

namespace mh {

class Image;

class ScreenCursor : public Component {
public:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

    bool shown() const { return shown_; }

private:
    Image* image_ = nullptr;
    bool shown_ = false;
};

}  // namespace mh
