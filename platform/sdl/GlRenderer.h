#pragma once
// The GLES 3.0 renderer: every frame it batches the world's drawers (SpriteBatcher), draws them once for
// each enabled camera, in depth order, into the camera's part of a low-resolution target, and shows the
// target in the window at a whole-number scale (PixelLayout). Needs a current GL context for its whole life.
//
// Camera rules: a camera clears its own rectangle to its background colour first, unless that colour is
// fully transparent (an overlay camera); its view is moved to whole target texels so that sprites do not
// shimmer while the camera glides.

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SpriteBatcher.h"
#include "platform/sdl/GlShaders.h"
#include "platform/sdl/GlTextures.h"
#include "platform/sdl/PixelLayout.h"

namespace mh {

class World;
class Camera;
class Material;

struct RenderStats {
    size_t items = 0;      // quads and strips drawn this frame
    size_t batches = 0;    // batches, once per frame
    size_t drawCalls = 0;  // draw calls over all cameras
    size_t cameras = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Creates the buffers and the fallback shader and reads the sorting layers. False (with a reason) if
    // the context cannot run it.
    bool Init(std::string& error);

    // Where the picture goes for a window of this size (also what game code sees as the screen).
    PixelLayout LayoutFor(int drawableWidth, int drawableHeight) const {
        return PixelLayout::For(drawableWidth, drawableHeight);
    }
    // Draws the world into the window's current framebuffer (drawable pixels).
    void Render(const World& world, int drawableWidth, int drawableHeight);
    // The window's pixels as last drawn, bottom row first, alpha forced opaque.
    std::vector<uint8_t> ReadPixels(int drawableWidth, int drawableHeight) const;

    const RenderStats& stats() const { return stats_; }
    const SpriteBatcher& batcher() const { return batcher_; }

private:
    void EnsureTarget(int width, int height);
    void Upload();
    void DrawCamera(const Camera& camera, const PixelLayout& layout);
    void ApplyMaterial(const GlProgram& program, const Material* material);

    SpriteBatcher batcher_;
    GlShaderCache shaders_;
    GlTextureCache textures_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;  // bytes
    GLuint target_ = 0, targetTexture_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    RenderStats stats_;
    bool reportedGlError_ = false;
};

}  // namespace mh
