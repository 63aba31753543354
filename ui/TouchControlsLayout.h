#pragma once
// The player's layout of the on-screen controls, on the entity of a TouchControls canvas (InterfaceSettings
// adds it where it is missing): the sticks and buttons mirrored left to right for a left-handed player,
// the sticks sized, every control faded, and the sticks' dead zone.
//
// It remembers the authored layout of the canvas's children the first time it applies and always works
// from that, so applying again (a setting changed) never drifts. Mirroring swaps each child's anchors and
// pivot across the middle and turns its position round; what lies inside a child (a knob, a label) stays
// centred in it. Children pinned to the top edge (the map and pause buttons beside the minimap) are not
// the hands' business and stay where they are, clear of the health and score in the other corner. A stick is
// sized about its centre, which moves so that it keeps its gap to the screen's edges, and the controls
// anchored to the same corner move along with it, straight away from its centre, so they keep their gap to
// its ring. The fade is a CanvasGroup on the canvas (added when missing) at the authored opacity times the
// setting.

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class CanvasGroup;
class OnScreenStick;
class RectTransform;

struct TouchLayoutSettings {
    bool leftHanded = false;
    float stickScale = 1;  // of the authored size
    float opacity = 1;     // of the authored opacity
    float deadZone = 0;    // 0 … 1 of the radius
};

class TouchControlsLayout : public Component {
public:
    void Apply(const TouchLayoutSettings& settings);

private:
    struct Authored {
        Weak<RectTransform> rect;
        Weak<OnScreenStick> stick;
        Vector2 anchorMin, anchorMax, pivot, position;
        Vector3 scale;
    };
    void Remember();
    bool remembered_ = false;
    std::vector<Authored> authored_;
    float authoredAlpha_ = 1;
    Weak<CanvasGroup> group_;
};

}  // namespace mh
