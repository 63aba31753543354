/*
 * Turns the world's cameras into an ordered list of drawing passes without touching GL. The
 * cameras are sorted, then each one goes through the same chain: target size, rectangle in whole
 * texels, half height, snapped view, filter. Each step uses the numbers of the one before, so
 * their order matters. A camera whose target, view size or rectangle comes out empty gets no pass.
 */
#include "platform/sdl/CameraPasses.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/runtime/Transform.h"
#include "platform/runtime/World.h"

namespace mh {

std::vector<CameraPass> PlanCameraPasses(const World& world, const SpriteBatcher& batcher, int screenWidth,
                                         int screenHeight) {
    std::vector<Camera*> cameras = world.FindObjectsOfType<Camera>();
    // Stable, so cameras of equal depth keep the order in which the world returned them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->rendersToTexture() != b->rendersToTexture()) return a->rendersToTexture();
        return a->depth < b->depth;
    });

    std::vector<CameraPass> passes;
    for (const Camera* camera : cameras) {
        CameraPass pass;
        pass.camera = camera;
        pass.toTexture = camera->rendersToTexture();
        pass.targetWidth = pass.toTexture ? camera->targetSize.x : screenWidth;
        pass.targetHeight = pass.toTexture ? camera->targetSize.y : screenHeight;
        // The negated comparison also turns away a NaN size. The divisions below rely on this
        // check and on the one for an empty rectangle.
        if (pass.targetWidth <= 0 || pass.targetHeight <= 0 || !(camera->orthographicSize > 0)) continue;

        const Rect& vr = camera->viewportRect;
        // Edges are rounded rather than widths, so cameras that share an edge meet without a gap
        // or overlap: split at 0.5, a target 101 texels wide gives 0 to 51 and 51 to 101.
        auto edge = [](float f, int size) { return std::clamp(int(std::lround(f * float(size))), 0, size); };
        int x0 = edge(vr.x, pass.targetWidth), x1 = edge(vr.xMax(), pass.targetWidth);
        int y0 = edge(vr.y, pass.targetHeight), y1 = edge(vr.yMax(), pass.targetHeight);
        pass.x = x0;
        pass.y = y0;
        pass.width = x1 - x0;
        pass.height = y1 - y0;
        if (pass.width <= 0 || pass.height <= 0) continue;

        // The same even-pixel rule as the camera's own conversions, on the texels this pass really has.
        float halfHeight = camera->orthographicSize;
        if (camera->pixelsPerUnit > 0) {
            float perUnit = Camera::EvenTexelsPerUnit(float(pass.height), halfHeight, camera->pixelsPerUnit);
            // With 180 texels at 16 per unit the half height becomes 180 / 32 = 5.625 units.
            if (perUnit > 0) halfHeight = float(pass.height) / (2 * perUnit);
        }
        float halfWidth = halfHeight * float(pass.width) / float(pass.height);
        float texelsPerUnit = float(pass.height) / (2 * halfHeight);
        Vector3 c = camera->transform().position();
        // At 16 texels per unit, 3.3 is 52.8 texels, which rounds to 53 and gives 3.3125.
        auto snap = [texelsPerUnit](float v) { return std::round(v * texelsPerUnit) / texelsPerUnit; };
        pass.view = {snap(c.x - halfWidth), snap(c.y - halfHeight), 2 * halfWidth, 2 * halfHeight};

        pass.filter.layerMask = batcher.LayerMask(camera->cullingMask);
        pass.filter.cullToView = true;
        pass.filter.view = pass.view;
        passes.push_back(pass);
    }
    return passes;
}

}  // namespace mh
