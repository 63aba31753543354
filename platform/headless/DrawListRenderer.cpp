/*
 * Collects the sprite renderers that have a sprite into a sorted draw list, replacing the previous
 * frame's list.
 */
#include "platform/headless/DrawListRenderer.h"

#include <algorithm>

#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/World.h"

namespace mh {

void DrawListRenderer::Draw(const World& world) {
    if (!recordDrawList) return;
    drawList_.clear();
    for (SpriteRenderer* r : world.FindObjectsOfType<SpriteRenderer>()) {
        if (!r->sprite) continue;
        auto it = std::find(sortingLayers_.begin(), sortingLayers_.end(), r->sortingLayerName);
        // An unlisted layer gets -1 and so sorts before the first listed one, which has index 0.
        int layer = it == sortingLayers_.end() ? -1 : int(it - sortingLayers_.begin());
        drawList_.push_back({r, r->transform().position(), layer, r->sortingOrder});
    }
    // The stable sort keeps renderers with equal keys in the order the world returned them.
    std::stable_sort(drawList_.begin(), drawList_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.layerIndex != b.layerIndex ? a.layerIndex < b.layerIndex : a.sortingOrder < b.sortingOrder;
    });
}

}  // namespace mh
