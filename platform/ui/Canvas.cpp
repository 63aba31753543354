#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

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
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
        v.ReportError("referenceResolution", "must be greater than 0 both ways");
}

void Canvas::Update() {
    if (isRoot()) UiInput::ProcessCanvas(*this);
}

float Canvas::ScaleFactorFor(int screenWidth, int screenHeight) const {
    float byWidth = referenceResolution.x > 0 ? float(screenWidth) / referenceResolution.x : 0;
    float byHeight = referenceResolution.y > 0 ? float(screenHeight) / referenceResolution.y : 0;
    float raw = scaleMode == CanvasScaleMode::MatchHeight  ? byHeight
                : scaleMode == CanvasScaleMode::MatchWidth ? byWidth
                                                           : std::min(byWidth, byHeight);
    if (!(raw > 0)) return 1;
    return wholeScale && raw >= 1 ? std::floor(raw) : raw;
}

float Canvas::scaleFactor() const {
    const World& w = world();
    return ScaleFactorFor(w.screenWidth, w.screenHeight);
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {float(world().screenWidth) / s, float(world().screenHeight) / s};
}

UiFrame Canvas::RootFrame() const {
    float s = scaleFactor();
    Vector2 units = size();
    UiFrame f;
    f.scale = {s, s};
    f.local = {0, 0, units.x, units.y};
    return f;
}

bool Canvas::isRoot() const {
    for (Entity* p = entity().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
    std::vector<Canvas*> all = world.FindObjectsOfType<Canvas>();
    std::erase_if(all, [](const Canvas* c) { return !c->isRoot(); });
    std::stable_sort(all.begin(), all.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return all;
}

bool Canvas::IsPointerOverInterface(const World& world, Vector2 screenPixels) {
    return bool(HitTest(world, screenPixels));
}

Canvas* CanvasOf(const Entity& entity) {
    Canvas* found = nullptr;
    for (const Entity* e = &entity; e; e = e->parent())
        if (auto* c = e->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace mh
