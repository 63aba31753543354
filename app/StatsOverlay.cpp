/*
 * Creates a text label in the persistent scene and fills it a few times a second with figures from
 * the frame loop, the renderer and the world. Attach builds and wires the parts, and from then on
 * Update handles both the toggle key and the refresh.
 */
#include "app/StatsOverlay.h"

#include <cstdio>

#include "app/FrameLoop.h"
#include "platform/input/Input.h"
#include "platform/render/RenderDevice.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace mh {

namespace {
constexpr float kRefreshSeconds = 0.25f;  // text that changes every frame cannot be read
}

// The loop is kept by pointer, so it must outlive the overlay.
StatsOverlay* StatsOverlay::Attach(World& world, const FrameLoop& loop, bool shown) {
    DetachedTree tree(&world);
    Entity* root = tree.Add("StatsOverlay", nullptr);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;
    root->AddComponent<RectTransform>();
    Entity* label = tree.Add("Text", root);
    auto* rect = label->AddComponent<RectTransform>();
    // Anchors and pivot share the top-left corner, so the offset below means 4 to the right and 4
    // down.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {0, 1};
    rect->pivot = {0, 1};
    rect->anchoredPosition = {4, -4};
    rect->sizeDelta = {240, 40};
    auto* text = label->AddComponent<Text>();
    text->outline = true;
    auto* overlay = root->AddComponent<StatsOverlay>();
    overlay->loop_ = &loop;
    overlay->text_ = text;
    world.Attach(std::move(tree), nullptr, world.persistentScene());
    overlay->SetShown(shown);
    return overlay;
}

void StatsOverlay::SetShown(bool shown) {
    shown_ = shown;
    // A zero timer makes the next Update fill in the text at once, not after showing stale figures
    // for up to 0.25 s.
    refreshTimer_ = 0;
    // Only the label is deactivated. The root stays active, so Update keeps running and F3 can
    // bring the overlay back.
    if (text_) text_->entity().SetActive(shown);
}

void StatsOverlay::Update() {
    if (Input::GetKeyDown(Key::F3)) SetShown(!shown_);
    if (!shown_ || !loop_ || !text_) return;
    // Unscaled time keeps the figures fresh while the game's time scale is 0.
    refreshTimer_ -= Time::UnscaledDeltaTime();
    if (refreshTimer_ > 0) return;
    refreshTimer_ = kRefreshSeconds;
    const FrameStatistics& s = loop_->statistics();
    RenderDeviceStats r = loop_->renderer().stats();
    const PhysicsStepper* physics = world().physics();
    char line[256];
    std::snprintf(line, sizeof line, "frame %.2f ms  p99 %.2f ms\ndraw calls %zu  bodies %zu  entities %zu",
                  double(s.last()) * 1000.0, double(s.Percentile99()) * 1000.0, r.drawCalls,
                  physics ? physics->bodyCount() : size_t(0), world().entityCount());
    text_->text = line;
}

}  // namespace mh
