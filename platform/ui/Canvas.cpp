/*
 * Works out how a canvas's units map to screen pixels and keeps, for each world, a list of enabled
 * canvases from which the root ones are found. Only root canvases process input, from Update.
 * ScaleFactorFor picks the scale from the screen size, scaleFactor may lower it for a reserved top
 * strip, and size and RootFrame divide pixels by the result. The user scale is one value shared by
 * all canvases.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiTree.h"

namespace mh {

void Canvas::Fields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("scaleMode", scaleMode);
    v("wholeScale", wholeScale);
    v("sortingOrder", sortingOrder);
    v("fitBelowReservedTop", fitBelowReservedTop);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
        v.ReportError("referenceResolution", "must be greater than 0 both ways");
}

namespace {

// The enabled canvases of each world, in creation order, so that finding the root canvases does not
// look at every component of the world each frame. A world's list empties before the world goes: every
// canvas hears OnDisable first.
std::unordered_map<const World*, std::vector<Canvas*>>& LiveCanvases() {
    static std::unordered_map<const World*, std::vector<Canvas*>> live;
    return live;
}

uint64_t g_nextCreation = 0;
Canvas::UserScale g_userScale;

}  // namespace

void Canvas::OnCreate() {
    creation_ = ++g_nextCreation;
}

void Canvas::OnEnable() {
    std::vector<Canvas*>& list = LiveCanvases()[&world()];
    // Creation order is kept whatever the order of enabling: with 1 and 3 listed, a re-enabled 2
    // goes between them. RootCanvases relies on this for equal sorting orders.
    auto at = std::upper_bound(list.begin(), list.end(), this,
                               [](const Canvas* a, const Canvas* b) { return a->creation_ < b->creation_; });
    list.insert(at, this);
}

void Canvas::OnDisable() {
    auto& live = LiveCanvases();
    auto it = live.find(&world());
    if (it == live.end()) return;
    std::erase(it->second, this);
    if (it->second.empty()) live.erase(it);
}

void Canvas::Update() {
    if (isRoot()) UiInput::ProcessCanvas(*this);
}

void Canvas::SetUserScale(UserScale scale) {
    // The negated test catches NaN as well as zero and negative factors; infinity falls back to 1
    // too.
    if (!(scale.factor > 0) || !std::isfinite(scale.factor)) scale.factor = 1;
    g_userScale = scale;
}

Canvas::UserScale Canvas::userScale() {
    return g_userScale;
}

// For a reference of 320 × 180 and a screen of 1000 × 700, MatchHeight gives 3.89; wholeScale
// floors it to 3, while a smooth user scale caps it at the width's 3.125. Scales below 1 are not
// floored, as that would give 0. The result is above 0 in every case, so callers can divide by it.
float Canvas::ScaleFactorFor(int screenWidth, int screenHeight) const {
    float byWidth = referenceResolution.x > 0 ? float(screenWidth) / referenceResolution.x : 0;
    float byHeight = referenceResolution.y > 0 ? float(screenHeight) / referenceResolution.y : 0;
    float raw = scaleMode == CanvasScaleMode::MatchHeight  ? byHeight
                : scaleMode == CanvasScaleMode::MatchWidth ? byWidth
                                                           : std::min(byWidth, byHeight);
    // Smooth, the reference width stays on a screen narrower than it (4:3, 16:10) too.
    if (g_userScale.smooth && scaleMode == CanvasScaleMode::MatchHeight && byWidth > 0)
        raw = std::min(raw, byWidth);
    raw *= g_userScale.factor;
    if (!(raw > 0)) return 1;
    return wholeScale && !g_userScale.smooth && raw >= 1 ? std::floor(raw) : raw;
}

float Canvas::scaleFactor() const {
    const World& w = world();
    float s = ScaleFactorFor(w.screenWidth, w.screenHeight);
    if (fitBelowReservedTop && !coversReservedTop && w.screenReservedTop > 0 && referenceResolution.y > 0) {
        const float room =
            float(w.screenHeight) - w.screenSafeInsets.top - w.screenSafeInsets.bottom - w.screenReservedTop;
        // With a reference height of 180, a screen 720 high, no insets and a reserved top of 90, a
        // scale of 4 drops to 630 / 180 = 3.5; this is not floored again.
        if (room > 0) s = std::min(s, room / referenceResolution.y);
    }
    return s;
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {float(world().screenWidth) / s, float(world().screenHeight) / s};
}

UiFrame Canvas::RootFrame() const {
    float s = scaleFactor();
    Vector2 units = size();
    // The elements keep out of the parts of the screen a phone covers; the scale stays the whole screen's.
    const World::SafeInsets& inset = world().screenSafeInsets;
    UiFrame f;
    f.scale = {s, s};
    f.origin = {inset.left, inset.bottom};
    const float top = inset.top + (coversReservedTop ? 0.f : std::max(world().screenReservedTop, 0.f));
    // origin is in pixels but local in canvas units, hence the division: at scale 4, 20 pixels
    // below and 40 above take 15 units from the height.
    f.local = {0, 0, std::max(units.x - (inset.left + inset.right) / s, 0.f),
               std::max(units.y - (inset.bottom + top) / s, 0.f)};
    return f;
}

bool Canvas::isRoot() const {
    for (Entity* p = entity().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
    auto& live = LiveCanvases();
    auto it = live.find(&world);
    if (it == live.end()) return {};
    // A copy, so filtering and sorting leave the live list in creation order.
    std::vector<Canvas*> all = it->second;
    std::erase_if(all, [](const Canvas* c) { return c->IsDestroyRequested() || !c->isRoot(); });
    std::stable_sort(all.begin(), all.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return all;
}

bool Canvas::IsPointerOverInterface(const World& world, Vector2 screenPixels) {
    return bool(HitTest(world, screenPixels));
}

// The walk does not stop at the first canvas found, so the outermost one wins; null when neither
// the entity nor an ancestor has one.
Canvas* CanvasOf(const Entity& entity) {
    Canvas* found = nullptr;
    for (const Entity* e = &entity; e; e = e->parent())
        if (auto* c = e->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace mh
