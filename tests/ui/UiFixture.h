#pragma once
// A 1280 × 720 screen (a canvas of 640 × 360 units at scale 2), a headless backend to feed scripted
// pointers, and small builders for interface trees.

#include <string>

#include "app/HeadlessBackend.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

namespace mh::test {

class UiTest : public WorldTest {
protected:
    UiTest() : backend(world) {
        world.screenWidth = 1280;
        world.screenHeight = 720;
    }

    Canvas* MakeCanvas(std::string name = "Canvas", int sortingOrder = 0) {
        Entity* e = world.CreateEntity(std::move(name));
        auto* c = e->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // An element pinned by its centre to a point of the parent (anchors at the parent's lower-left corner,
    // so anchoredPosition is the centre in the parent's units from its lower-left corner).
    RectTransform* Element(Entity* parent, std::string name, Vector2 center, Vector2 size) {
        Entity* e = world.CreateEntity(std::move(name), parent);
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        return rt;
    }
    RectTransform* Element(Component* parent, std::string name, Vector2 center, Vector2 size) {
        return Element(&parent->entity(), std::move(name), center, size);
    }

    // Runs frames with the script (frames count from the world's first frame).
    void Run(const InputScript& script, uint64_t frames) {
        backend.SetScript(script);
        backend.RunFrames(frames);
    }
    void Run(uint64_t frames) { backend.RunFrames(frames); }

    HeadlessBackend backend;
};

}  // namespace mh::test
