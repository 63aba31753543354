#pragma once
// The GLES 3.0 renderer. Each frame:
//   1. every camera pass (CameraPasses.h), in order: the world's drawers batched for that camera alone
//      (its culling mask, only what lies in its view; SpriteBatcher) and drawn into the camera's part of
//      its target: its own texture ("target:<name>"), or the low-resolution game picture;
//   2. the game picture shown in the window at a whole-number scale (PixelLayout);
//   3. the interface (UiDrawList) over it, in screen pixels at the window's own resolution, so text and
//      frames are as crisp as the canvas scale allows.
// Needs a current GL context for its whole life.
//
// Camera rules: a camera clears its own rectangle to its background colour first, unless that colour is
// fully transparent (an overlay camera).

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/render/SpriteBatcher.h"
#include "platform/sdl/GlShaders.h"
#include "platform/sdl/GlTextures.h"
#include "platform/sdl/PixelLayout.h"
#include "platform/ui/UiDrawList.h"

namespace mh {

class World;
class Material;
struct CameraPass;

struct RenderStats {
    size_t items = 0;      // items drawn over all passes (a sprite, a trail, a run of one tile layer)
    size_t batches = 0;    // batches over all passes
    size_t drawCalls = 0;  // draw calls over all passes, the interface's included
    size_t cameras = 0;
    size_t interfaceQuads = 0;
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
    struct RenderTarget {
        GLuint framebuffer = 0, texture = 0;
        int width = 0, height = 0;
    };
    void EnsureTarget(RenderTarget& target, int width, int height);
    void Upload();
    void DrawPass(const World& world, const CameraPass& pass);
    void DrawInterface(const World& world, const PixelLayout& layout);
    // Draws what the batcher holds; view maps its coordinates onto clip space (scale xy, offset zw).
    void DrawBatches(const float view[4], bool interface);
    void ApplyMaterial(const GlProgram& program, const Material* material);
    GLuint TextureFor(uint32_t key);

    SpriteBatcher batcher_;
    UiDrawList interface_;
    std::vector<uint32_t> interfaceKeys_;  // interface texture key → batcher texture key
    GlShaderCache shaders_;
    GlTextureCache textures_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;  // bytes
    RenderTarget picture_;                           // the low-resolution game picture
    std::map<std::string, RenderTarget, std::less<>> cameraTargets_;
    GLuint clearTexture_ = 0;  // one transparent texel: a camera texture nothing has drawn yet
    std::vector<std::string> reportedTargets_;
    RenderStats stats_;
    bool reportedGlError_ = false;
};

}  // namespace mh
