/*
 * Connects the render device interface to the GL renderer and the SDL window. Init must succeed
 * before drawing; Draw then renders at the window's current drawable size and remembers it, and
 * SaveScreenshot reads back that same area.
 */
#include "platform/sdl/GlesRenderer.h"

#include <SDL.h>

#include "platform/render/PngFile.h"
#include "platform/runtime/Log.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace mh {

GlesRenderer::GlesRenderer(SdlWindow& window) : window_(window) {}

// Its GL objects go while the window's context is still current (the window outlives the renderer).
GlesRenderer::~GlesRenderer() = default;

bool GlesRenderer::Init(std::string& error) {
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->Init(error)) return false;
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on the " +
              SDL_GetCurrentVideoDriver() + " video driver");
    return true;
}

void GlesRenderer::Draw(const World& world) {
    // Asked anew for each draw, so a resize takes effect at once. A zero size skips rendering and
    // also makes SaveScreenshot refuse.
    window_.DrawableSize(drawableWidth_, drawableHeight_);
    if (renderer_ && drawableWidth_ > 0 && drawableHeight_ > 0)
        renderer_->Render(world, drawableWidth_, drawableHeight_);
}

void GlesRenderer::Present() {
    SDL_GL_SwapWindow(window_.handle());
}

bool GlesRenderer::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!renderer_ || drawableWidth_ <= 0 || drawableHeight_ <= 0) {
        error = "nothing has been drawn yet";
        return false;
    }
    // Four bytes per pixel. GL returns the bottom row first, which the writer is told so the
    // picture is not upside down.
    std::vector<uint8_t> pixels = renderer_->ReadPixels(drawableWidth_, drawableHeight_);
    return WritePngFile(file, drawableWidth_, drawableHeight_, 4, pixels.data(), PngRows::BottomFirst, error);
}

RenderDeviceStats GlesRenderer::stats() const {
    if (!renderer_) return {};
    return {renderer_->stats().drawCalls, renderer_->stats().items};
}

}  // namespace mh
