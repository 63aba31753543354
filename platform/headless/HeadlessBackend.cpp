/*
 * Steps a world in fixed time slices without a window. Each frame opens the input state, applies
 * that frame's script events, ticks the world, and only then mirrors sound and lists drawers, so
 * both see the finished frame. The run loops repeat this until their count, their condition or the
 * world's quit request ends them.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/SpriteRenderer.h"
#include "platform/World.h"
#include "platform/openal/OpenAlAudio.h"

namespace mh {

HeadlessBackend::HeadlessBackend(World& world, float frameSeconds)
    : world_(world), frameSeconds_(frameSeconds) {}

void HeadlessBackend::Frame() {
    InputState& input = world_.input();
    input.BeginFrame();
    // frameCount still holds the previous frame until Tick, so events for frame 1 are applied at
    // count 0.
    script_.Apply(world_.time().frameCount + 1, input);
    world_.Tick(frameSeconds_);
    if (audio) audio->Update(world_);
    if (recordDrawList) CollectDrawList();
}

void HeadlessBackend::RunFrames(uint64_t frames) {
    for (uint64_t i = 0; i < frames && !world_.quitRequested; ++i)
        Frame();
}

bool HeadlessBackend::RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
    for (uint64_t i = 0; i < maxFrames && !world_.quitRequested; ++i) {
        Frame();
        if (done()) return true;
    }
    return false;
}

void HeadlessBackend::CollectDrawList() {
    drawList_.clear();
    for (SpriteRenderer* r : world_.FindObjectsOfType<SpriteRenderer>()) {
        if (!r->sprite) continue;
        auto it = std::find(sortingLayers_.begin(), sortingLayers_.end(), r->sortingLayerName);
        // With layers Back and Front, Front gives 1 and an unlisted name gives -1, which sorts
        // ahead of both.
        int layer = it == sortingLayers_.end() ? -1 : int(it - sortingLayers_.begin());
        drawList_.push_back({r, r->transform().position(), layer, r->sortingOrder});
    }
    std::stable_sort(drawList_.begin(), drawList_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.layerIndex != b.layerIndex ? a.layerIndex < b.layerIndex : a.sortingOrder < b.sortingOrder;
    });
}

}  // namespace mh
