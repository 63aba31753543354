#pragma once
// The test and simulation backend: no window, no sound device. Frames have a fixed length, input comes
// from a script, and the renderer only lists what would be drawn. Runs as fast as the game code allows.

#include <functional>
#include <vector>

#include "platform/Math.h"
#include "platform/headless/InputScript.h"

namespace mh {

class World;
class SpriteRenderer;
class OpenAlAudio;

// What one frame would draw, in drawing order (sorting layer, then order, then creation).
struct DrawItem {
    const SpriteRenderer* drawer;
    Vector3 position;
    int layerIndex;
    int sortingOrder;
};

class HeadlessBackend {
public:
    explicit HeadlessBackend(World& world, float frameSeconds = 1.f / 60);

    void SetScript(InputScript script) { script_ = std::move(script); }
    // Sorting layers, back to front; drawers on unlisted layers come first.
    void SetSortingLayers(std::vector<std::string> names) { sortingLayers_ = std::move(names); }
    // Keep the draw list of each frame (off by default: it costs a walk over every drawer).
    bool recordDrawList = false;
    // When set, the sound sources are mirrored to this audio device after every frame (off by default:
    // simulations and tests need no sound).
    OpenAlAudio* audio = nullptr;

    void RunFrames(uint64_t frames);
    // Runs until done() answers true after a frame, or maxFrames pass. True if done() was reached.
    bool RunUntil(const std::function<bool()>& done, uint64_t maxFrames);
    void Frame();

    const std::vector<DrawItem>& drawList() const { return drawList_; }
    float frameSeconds() const { return frameSeconds_; }

private:
    void CollectDrawList();
    World& world_;
    float frameSeconds_;
    InputScript script_;
    std::vector<std::string> sortingLayers_;
    std::vector<DrawItem> drawList_;
};

}  // namespace mh
