// The focus navigator on its own: which controls it moves among, the push that picks the next one, the
// navigator enabled last answering once a frame, typing left to the text field whichever runs first, and
// "back" left to others when the navigator has nothing to do with it.

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"

namespace mh {
namespace {

class FocusNavigatorTest : public menutest::MenuTest {
protected:
    Entity* Canvas(const char* name, int order = 0) {
        Entity* e = world.CreateEntity(name);
        e->AddComponent<mh::Canvas>()->sortingOrder = order;
        return e;
    }
    // An element centred on a point of its canvas (units from the lower-left corner).
    Entity* Element(Entity* parent, const char* name, Vector2 centre, Vector2 size = {60, 20}) {
        Entity* e = world.CreateEntity(name, parent);
        auto* r = e->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = centre;
        r->sizeDelta = size;
        return e;
    }
    Button* MakeButton(Entity* parent, const char* name, Vector2 centre, int* presses = nullptr) {
        auto* b = Element(parent, name, centre)->AddComponent<Button>();
        if (presses) b->onClick.AddListener([presses] { ++*presses; });
        return b;
    }
    std::string NameOf(const FocusNavigator& n) const {
        return n.selected() ? n.selected()->entity().name() : "";
    }
};

TEST_F(FocusNavigatorTest, PushesPickTheControlStraightAheadFirst) {
    Entity* c = Canvas("Menu");
    // A grid: two rows of three, a wide field above, and a disabled and a hidden button that never count.
    MakeButton(c, "A1", {100, 100});
    MakeButton(c, "A2", {200, 100});
    MakeButton(c, "A3", {300, 100});
    MakeButton(c, "B1", {100, 160});
    MakeButton(c, "B2", {200, 160});
    MakeButton(c, "B3", {300, 160});
    Element(c, "Field", {280, 220}, {300, 24})->AddComponent<TextInput>();
    MakeButton(c, "Off", {200, 40})->interactable = false;
    MakeButton(c, "Hidden", {100, 40})->entity().SetActive(false);
    auto* n = c->AddComponent<FocusNavigator>();
    Frames(1);
    EXPECT_EQ(NameOf(*n), "A1") << "the first in tree order without firstSelected";
    EXPECT_EQ(n->Controls().size(), 7u);

    struct Step {
        Vector2Int push;
        const char* to;
    };
    for (const Step s : {Step{{1, 0}, "A2"}, Step{{0, 1}, "B2"}, Step{{0, 1}, "Field"}, Step{{0, -1}, "B3"},
                         Step{{1, 0}, "B3"}, Step{{0, -1}, "A3"}, Step{{0, -1}, "A3"}, Step{{-1, 0}, "A2"}}) {
        n->Move(s.push);
        EXPECT_EQ(NameOf(*n), s.to) << s.push.x << "," << s.push.y;
    }
}

TEST_F(FocusNavigatorTest, TheNavigatorEnabledLastAnswersOnceAFrame) {
    int menuPresses = 0, dialogPresses = 0, backs = 0;
    Entity* menuCanvas = Canvas("Menu");
    MakeButton(menuCanvas, "Play", {100, 100}, &menuPresses);
    auto* menu = menuCanvas->AddComponent<FocusNavigator>();
    menu->scope = FocusScope::AllCanvases;
    Entity* dialogCanvas = Canvas("Dialog", 5);
    Entity* dialog = Element(dialogCanvas, "Panel", {320, 180}, {300, 200});
    MakeButton(dialog, "Ok", {150, 100}, &dialogPresses);
    auto* inner = dialog->AddComponent<FocusNavigator>();
    inner->onBack.AddListener([&] {
        ++backs;
        dialog->SetActive(false);
    });
    Frames(1);
    ASSERT_EQ(FocusNavigator::Active(world), inner);
    // The menu's navigator leaves what lies below the dialog's own.
    EXPECT_EQ(menu->Controls().size(), 1u);

    // One press, one answer: the dialog's Ok, not the menu's Play too.
    Press(Key::Return);
    EXPECT_EQ(dialogPresses, 1);
    EXPECT_EQ(menuPresses, 0);
    // Back closes the dialog; the same press does not reach the menu, which answers from then on.
    Press(Key::Escape);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(FocusNavigator::Active(world), menu);
    Press(Key::Return);
    EXPECT_EQ(menuPresses, 1);
    EXPECT_EQ(dialogPresses, 1);
}

TEST_F(FocusNavigatorTest, TypingKeepsTheMoveKeysAndReturnForTheField) {
    // Both orders of the two components' updates: the navigator's entity made before or after the field's.
    for (bool navigatorFirst : {true, false}) {
        SCOPED_TRACE(navigatorFirst ? "navigator first" : "field first");
        int presses = 0;
        Entity* c = Canvas("Menu");
        FocusNavigator* n = nullptr;
        if (navigatorFirst) n = Element(c, "Nav", {10, 10}, {1, 1})->AddComponent<FocusNavigator>();
        Entity* fieldEntity = Element(c, "Field", {200, 200}, {200, 24});
        auto* field = fieldEntity->AddComponent<TextInput>();
        field->textComponent = Element(fieldEntity, "Text", {100, 12}, {200, 24})->AddComponent<Text>();
        MakeButton(c, "Play", {200, 100}, &presses);
        if (!navigatorFirst) {
            n = Element(c, "Nav", {10, 10}, {1, 1})->AddComponent<FocusNavigator>();
        }
        n->scope = FocusScope::AllCanvases;
        Frames(1);
        ASSERT_EQ(NameOf(*n), "Field");
        Press(Key::Return);  // confirm opens the field, and that same Return does not submit it
        ASSERT_TRUE(field->isFocused());
        InputScript s;
        const uint64_t f = world.time().frameCount + 1;
        s.Key(f, Key::S, true).Key(f + 1, Key::S, false).Key(f, Key::Down, true).Key(f + 1, Key::Down, false);
        s.Text(f, "s");
        backend.SetScript(s);
        Frames(3);
        EXPECT_EQ(field->text, "s");
        EXPECT_EQ(NameOf(*n), "Field") << "the move keys type";
        Press(Key::Return);  // submits; Play is not pressed by the same key
        EXPECT_FALSE(field->isFocused());
        EXPECT_EQ(presses, 0);
        // Back while typing only ends the typing.
        Press(Key::Return);
        ASSERT_TRUE(field->isFocused());
        Press(Key::Escape);
        EXPECT_FALSE(field->isFocused());
        Press(Key::Down);
        EXPECT_EQ(NameOf(*n), "Play");
        Destroy(c);
        Frames(1);
    }
}

TEST_F(FocusNavigatorTest, BackIsLeftToOthersWhenNothingTakesIt) {
    Entity* c = Canvas("Menu");
    MakeButton(c, "Play", {100, 100});
    auto* n = c->AddComponent<FocusNavigator>();
    Frames(1);
    int backs = 0;
    auto escapeFrame = [&] {
        InputScript s;
        s.Press(world.time().frameCount + 1, Key::Escape);
        backend.SetScript(s);
        Frames(1);
        const bool taken = FocusNavigator::BackTakenThisFrame(world);
        Frames(2);
        return taken;
    };
    EXPECT_FALSE(escapeFrame());
    n->onBack.AddListener([&] { ++backs; });
    EXPECT_TRUE(escapeFrame());
    EXPECT_EQ(backs, 1);
}

}  // namespace
}  // namespace mh
