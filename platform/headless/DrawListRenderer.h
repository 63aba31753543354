#pragma once
// The headless renderer: nothing is drawn, but when asked it lists what a frame would draw, in drawing
// order (sorting layer, then order in layer, then creation), so tests can check what is on screen.

#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/runtime/Math.h"

namespace mh {

class SpriteRenderer;

struct DrawItem {
    const SpriteRenderer* drawer;
    Vector3 position;
    int layerIndex;
    int sortingOrder;
};

class DrawListRenderer final : public RenderDevice {
public:
    // Sorting layers, back to front; drawers on unlisted layers come first.
    void SetSortingLayers(std::vector<std::string> names) { sortingLayers_ = std::move(names); }
    // Keep the draw list of each frame (off by default: it costs a walk over every drawer).
    bool recordDrawList = false;

    void Draw(const World& world) override;
    const std::vector<DrawItem>& drawList() const { return drawList_; }
    RenderDeviceStats stats() const override { return {0, drawList_.size()}; }

private:
    std::vector<std::string> sortingLayers_;
    std::vector<DrawItem> drawList_;
};

}  // namespace mh
