/*
 * Checks that a canvas hands out the same tree object until something the tree is made of changes,
 * and that the tree it then gives equals one built from scratch by BuildUiTree. The first test
 * sets up a small interface, applies a table of changes to it one after another and compares the
 * kept tree with a fresh one after each. The second test follows which canvases count as roots,
 * and in which order, while canvases are disabled, deactivated and destroyed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/VerticalLayout.h"

namespace mh {
namespace {

using test::UiTest;

// The kept tree must read exactly as a tree built afresh.
void ExpectSameTree(const UiTree& kept, const UiTree& fresh) {
    // ASSERT rather than EXPECT, because the loop indexes both lists by the size of the first. A
    // mismatch leaves this helper only; the calling test goes on.
    ASSERT_EQ(kept.nodes.size(), fresh.nodes.size());
    for (size_t i = 0; i < kept.nodes.size(); ++i) {
        const UiNode &a = kept.nodes[i], &b = fresh.nodes[i];
        SCOPED_TRACE(b.entity->name());
        EXPECT_EQ(a.entity, b.entity);
        EXPECT_EQ(a.screen, b.screen);
        EXPECT_EQ(a.clip, b.clip);
        EXPECT_EQ(a.alpha, b.alpha);
        EXPECT_EQ(a.interactable, b.interactable);
        EXPECT_EQ(a.parent, b.parent);
    }
    ASSERT_EQ(kept.controls.size(), fresh.controls.size());
    for (size_t i = 0; i < kept.controls.size(); ++i)
        EXPECT_EQ(kept.controls[i].component, fresh.controls[i].component);
    ASSERT_EQ(kept.parts.size(), fresh.parts.size());
    for (size_t i = 0; i < kept.parts.size(); ++i)
        EXPECT_EQ(kept.parts[i].component, fresh.parts[i].component);
}

// A canvas keeps its tree while nothing changes, and every change its frames, order, groups or parts
// depend on gives the tree a fresh build would give.
TEST_F(UiTest, KeptInterfaceTreeFollowsEveryChangeItIsMadeOf) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = Element(canvas, "Panel", {100, 100}, {60, 40});
    RectTransform* label = Element(panel, "Label", {10, 10}, {8, 8});
    RectTransform* icon = Element(panel, "Icon", {30, 10}, {4, 4});
    auto* layout = panel->entity().AddComponent<VerticalLayout>();
    // The layout starts disabled so that the early cases act on rectangles placed by hand, and
    // switching it on later is a change of its own.
    layout->SetEnabled(false);
    auto* group = panel->entity().AddComponent<CanvasGroup>();
    auto* list = canvas->entity().AddComponent<ScrollList>();
    list->content = panel;
    Run(1);

    // Holding this pointer to the end keeps the first tree alive, so the checks after the loop can
    // read it.
    std::shared_ptr<const UiTree> first = canvas->Tree();
    EXPECT_EQ(canvas->Tree(), first) << "nothing changed, so the same tree";
    ExpectSameTree(*first, BuildUiTree(*canvas));

    // The cases run in order on the same objects and build on each other: the spacing matters only
    // once the layout is on, "and on" undoes the case before it, and Label is destroyed after Dot
    // was put under it.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a rectangle moves",
         [&] {
             panel->anchoredPosition = {120, 90};
         }},
        {"a size changes",
         [&] {
             label->sizeDelta = {12, 4};
         }},
        {"the pivot and anchors",
         [&] {
             icon->pivot = {0, 1}, icon->anchorMax = {1, 1};
         }},
        {"an entity's scale",
         [&] {
             panel->entity().transform().SetLocalScale({2, 2, 1});
         }},
        {"a layout switches on", [&] { layout->SetEnabled(true); }},
        {"its spacing", [&] { layout->spacing = 3; }},
        {"an element leaves the layout", [&] { icon->ignoreLayout = true; }},
        {"the list scrolls", [&] { list->scrollOffset = 5; }},
        {"a group fades", [&] { group->alpha = 0.5f; }},
        {"and stops taking input", [&] { group->interactable = false; }},
        {"an element switches off", [&] { label->entity().SetActive(false); }},
        {"and on", [&] { label->entity().SetActive(true); }},
        {"a picture and a control come",
         [&] {
             icon->entity().AddComponent<Image>();
             icon->entity().AddComponent<OnScreenButton>();
         }},
        {"a new element",
         [&] {
             Element(label, "Dot", {1, 1}, {2, 2});
         }},
        {"an element moves to another parent",
         [&] { icon->entity().transform().SetParent(&canvas->transform()); }},
        {"an element is destroyed", [&] { world.Destroy(&label->entity()); }},
        {"the screen grows", [&] { world.screenWidth = 1920, world.screenHeight = 1080; }},
        {"the canvas scales otherwise", [&] { canvas->wholeScale = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held across the change so that a new tree cannot be allocated at the old address, which
        // would make the pointer comparison below fail for no reason.
        std::shared_ptr<const UiTree> before = canvas->Tree();
        c.change();
        std::shared_ptr<const UiTree> kept = canvas->Tree();
        EXPECT_NE(kept, before);
        ExpectSameTree(*kept, BuildUiTree(*canvas));
        EXPECT_EQ(canvas->Tree(), kept);
    }
    // A tree handed out stays as it was while it is held.
    EXPECT_EQ(first->nodes.size(), 4u);
    // The four nodes are the canvas with Panel, Label and Icon as first built; Dot, added later,
    // and the loss of Label do not show here.
    EXPECT_EQ(first->nodes[1].entity, &panel->entity());
}

// Root canvases are the enabled ones without a canvas above, lowest sorting order first and, on equal
// orders, in the order they were made.
TEST_F(UiTest, RootCanvasesFollowTheirEnablingAndNesting) {
    Canvas* back = MakeCanvas("Back", 1);
    Canvas* front = MakeCanvas("Front", 1);
    Canvas* under = MakeCanvas("Under", 0);
    Entity* inner = world.CreateEntity("Inner", &front->entity());
    inner->AddComponent<Canvas>();
    // Under comes first with order 0, Back and Front tie at 1 and keep the order they were made
    // in, and Inner is left out because it sits below Front.
    EXPECT_EQ(Canvas::RootCanvases(world), (std::vector<Canvas*>{under, back, front}));
    back->SetEnabled(false);
    EXPECT_EQ(Canvas::RootCanvases(world), (std::vector<Canvas*>{under, front}));
    back->SetEnabled(true);
    under->entity().SetActive(false);
    EXPECT_EQ(Canvas::RootCanvases(world), (std::vector<Canvas*>{back, front}));
    // Inner goes with its parent and must not turn up as a root of its own.
    world.Destroy(&front->entity());
    EXPECT_EQ(Canvas::RootCanvases(world), (std::vector<Canvas*>{back}));
}

}  // namespace
}  // namespace mh
