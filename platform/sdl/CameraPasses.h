#pragma once
// Which cameras draw this frame, in which order, into what and showing which part of the world: the plan
// the GLES renderer follows, kept free of GL so tests can check it.
//
// Every enabled camera (component and entity on) with a view makes one pass. Cameras that draw into a
// texture come first, so the screen cameras and the interface that show such a texture see this frame's
// picture; within each group, by depth (ties in creation order). A pass draws into its camera's
// viewportRect of the target, rounded to whole texels; its view is moved so that its lower-left corner
// sits on a whole texel, so sprites do not shimmer while the camera glides. A camera with pixelsPerUnit
// shows the even-pixel size of its view (Camera.h).

#include <string>
#include <vector>

#include "platform/render/SpriteBatcher.h"
#include "platform/runtime/Math.h"

namespace mh {

class Camera;
class World;

struct CameraPass {
    const Camera* camera = nullptr;
    // Into the camera's own texture (camera->targetTexture), else into the game's low-resolution picture.
    bool toTexture = false;
    int targetWidth = 0, targetHeight = 0;    // what the pass draws into, texels
    int x = 0, y = 0, width = 0, height = 0;  // the camera's rectangle there, texels
    Rect view;                                // the world it shows (units), snapped
    DrawFilter filter;                        // its culling mask and view
};

// The passes for a frame whose screen picture is screenWidth × screenHeight texels. The batcher turns the
// cameras' culling masks into layer masks.
std::vector<CameraPass> PlanCameraPasses(const World& world, const SpriteBatcher& batcher, int screenWidth,
                                         int screenHeight);

}  // namespace mh
