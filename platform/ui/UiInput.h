#pragma once
// Pointer input for one canvas, run by the canvas's Update each frame:
//   1. pointers a control already holds: drags (a long drag of a control that does not drag goes to the
//      scroll list above it) and releases;
//   2. pointers that went down this frame go to the topmost control under them, over all canvases; a
//      focused text field that was not pressed loses the focus;
//   3. the mouse highlights the button it rests on; the wheel scrolls the list under the mouse.
// The pointers are the mouse (primary button) and every finger of InputState::touches().
//
// Because it runs in the canvas's Update, a control reading a stick in an Update that runs before the
// canvas's sees the value of the previous frame; the physics step always does.

namespace mh {

class Canvas;

class UiInput {
public:
    // A drag this long (screen pixels) turns a press on a non-dragging control into a drag of the scroll
    // list around it.
    static constexpr float kDragThreshold = 8;

    static void ProcessCanvas(Canvas& canvas);
};

}  // namespace mh
