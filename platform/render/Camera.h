#pragma once
// An orthographic camera looking down the z axis. Screen points are pixels with the origin at the
// lower-left corner of the window; viewport points run 0 … 1 across the camera's own rectangle; world
// points are cells. The z of screen and viewport points is the distance in front of the camera (world z
// minus the camera's z), so a conversion and its inverse give back the same point. Cameras do not
// rotate. The main camera is the enabled one tagged "MainCamera".
//
// A camera with a targetTexture draws into a texture of its own instead of the screen (the minimap): its
// "screen" is then that texture, targetSize texels, for its viewport and its conversions too. Anything
// textured "target:<name>" shows it, such as an interface image in a corner of the screen. Cameras that
// draw into textures draw before those that draw on the screen, so the screen always shows this frame's
// picture.
//
// With pixelsPerUnit above 0 the camera keeps pixel art even at any window size: each world unit covers a
// whole multiple (or a whole fraction: ½, ¼, ...) of that many texels of the picture, so every art pixel
// is the same number of texels. orthographicSize is then the size asked for, and the camera shows the
// nearest size that keeps the rule (viewHalfHeight(), which every conversion and the renderer use).
//
// cullingMask names the sorting layers the camera draws (empty: all): the main camera leaves out the
// minimap's layer, the minimap camera draws only that. Switching a camera's component off (or its entity)
// stops it drawing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Camera : public Component {
public:
    // Half the height of the view, in world units.
    float orthographicSize = 5;
    // The rectangle of the screen the camera draws into, in 0 … 1 of the screen.
    Rect viewportRect{0, 0, 1, 1};
    // Cameras draw in increasing depth order.
    float depth = 0;
    Color backgroundColor{0, 0, 0, 1};
    // The texture the camera draws into, by name; empty: the screen.
    std::string targetTexture;
    Vector2Int targetSize{128, 128};
    // Sorting layer names this camera draws; empty draws every layer.
    std::vector<std::string> cullingMask;
    // The art's pixels per world unit for even pixels; 0 shows orthographicSize exactly.
    float pixelsPerUnit = 0;

    // A texture path naming a camera's texture: kTargetTexturePrefix + targetTexture.
    static constexpr std::string_view kTargetTexturePrefix = "target:";
    bool rendersToTexture() const { return !targetTexture.empty(); }

    void Fields(FieldVisitor& v) override;

    static Camera* main();

    // The camera's rectangle on the screen (or in its texture), in pixels.
    Rect pixelRect() const;
    // The rectangle of the world the camera shows, in world units.
    Rect ViewRect() const;
    // Width over height of the camera's rectangle.
    float aspect() const;
    // Half the height of what the camera shows: orthographicSize, or the nearest even-pixel size to it.
    float viewHalfHeight() const;
    float halfWidth() const { return viewHalfHeight() * aspect(); }
    // The picture's texels per world unit this camera draws at, for a view halfHeight units high on a
    // rectangle texelHeight texels tall: pixelsPerUnit times a whole number, or divided by a power of two.
    static float EvenTexelsPerUnit(float texelHeight, float halfHeight, float pixelsPerUnit);

    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
};

}  // namespace mh
