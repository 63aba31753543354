#pragma once
// An interface image in place of the system pointer: it hides the pointer and follows it every frame. The
// pointer comes back when the cursor goes (the scene ends), so the next scene is not left without one.

#include "platform/Component.h"

namespace mh {

class ScreenCursor : public Component {
public:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;
};

}  // namespace mh
