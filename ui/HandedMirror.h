#pragma once
// An interface element outside the on-screen controls that changes sides with them for a left-handed
// player (InterfaceSettings applies it): the weapon status panel sits off the middle, away from the buttons
// beside the look stick, and moves over when those buttons move to the other side. Mirrored, its anchors
// and pivot swap across the middle and its position turns round, as TouchControlsLayout does with the
// controls; what lies inside it keeps its own layout. It remembers the authored place the first time it
// applies, so applying again never drifts.

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class HandedMirror : public Component {
public:
    void Apply(bool leftHanded);

private:
    bool remembered_ = false;
    Vector2 anchorMin_, anchorMax_, pivot_, position_;
};

}  // namespace mh
