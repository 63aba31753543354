#pragma once
// The window's renderer as a device: the GLES 3.0 renderer (GlRenderer.h) drawing into the window's
// context, swapping buffers to present, and reading the picture back for screenshots.

#include <memory>
#include <string>

#include "platform/render/RenderDevice.h"

namespace mh {

class SdlWindow;
class GlRenderer;

class GlesRenderer final : public RenderDevice {
public:
    explicit GlesRenderer(SdlWindow& window);
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Builds the GL objects in the window's context; false, with a reason, if the context cannot run it.
    bool Init(std::string& error);

    void Draw(const World& world) override;
    void Present() override;
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) override;
    RenderDeviceStats stats() const override;

private:
    SdlWindow& window_;
    std::unique_ptr<GlRenderer> renderer_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
};

}  // namespace mh
