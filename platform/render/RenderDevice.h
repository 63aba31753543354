#pragma once
// Where the game's picture goes. After the frame's Tick and sound, the frame loop asks the render device
// to draw the world (every camera's view of the sprites, tile layers and trails, then the interface) and
// then to show it.
//
// Devices: the GLES 3 renderer in the window (platform/sdl/GlesRenderer.h), the draw list of the headless
// runs (platform/headless/DrawListRenderer.h), or NullRenderer. Main thread only.

#include <cstddef>
#include <filesystem>
#include <string>

namespace mh {

class World;

// What the last frame cost the device, for the stats overlay. Devices that draw nothing report zeros.
struct RenderDeviceStats {
    size_t drawCalls = 0;
    size_t items = 0;  // sprites, trails and tile-layer runs drawn
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // Draws the world as it stands after the frame.
    virtual void Draw(const World& world) = 0;
    // Shows what Draw made (waits for the display's refresh where the device does).
    virtual void Present() {}
    // Writes the last drawn frame as a PNG. False, with the reason in error, where there is no picture.
    virtual bool SaveScreenshot(const std::filesystem::path& /*file*/, std::string& error) {
        error = "this device draws no picture";
        return false;
    }
    virtual RenderDeviceStats stats() const { return {}; }
};

class NullRenderer final : public RenderDevice {
public:
    void Draw(const World&) override {}
};

}  // namespace mh
