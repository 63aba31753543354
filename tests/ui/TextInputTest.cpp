#include <gtest/gtest.h>

#include <cctype>

#include "UiFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"

namespace mh {
namespace {

using test::UiTest;

class TextInputTest : public UiTest {
protected:
    TextInputTest() {
        Canvas* canvas = MakeCanvas();
        // 200 × 20 units centred at (200, 100): pixels 200 … 600 across, 180 … 220 up.
        RectTransform* rt = Element(canvas, "Name", {200, 100}, {200, 20});
        field = rt->entity().AddComponent<TextInput>();
        RectTransform* label = Element(rt, "Label", {}, {});
        label->Stretch();
        field->textComponent = label->entity().AddComponent<Text>();
        RectTransform* hint = Element(rt, "Hint", {}, {});
        hint->Stretch();
        field->hint = hint->entity().AddComponent<Text>();
        field->hint->text = "YOUR NAME";
        field->onValueChanged.AddListener([this] { ++changes; });
        field->onSubmit.AddListener([this] { ++submits; });
        field->onEndEdit.AddListener([this] { ++endEdits; });
    }
    uint64_t NextFrame() const { return world.time().frameCount + 1; }
    void Click(InputScript& s, uint64_t frame, Vector2 p) {
        s.Pointer(frame, p).MouseButton(frame, 0, true).MouseButton(frame + 1, 0, false);
    }

    static constexpr Vector2 kOnField{300, 200};
    TextInput* field = nullptr;
    int changes = 0, submits = 0, endEdits = 0;
};

TEST_F(TextInputTest, TakesTypedTextOnlyWhileFocused) {
    field->characterLimit = 6;
    uint64_t f = NextFrame();
    InputScript s;
    s.Text(f, "lost");  // before the focus: nobody's
    Click(s, f + 1, kOnField);
    // Control characters and characters beyond ASCII are dropped whole.
    s.Text(f + 3,
           "ab\x01\tc\xC3\xA9"
           "d");
    s.Text(f + 4, "efgh");  // the limit of 6 keeps "ef"
    s.Press(f + 5, Key::Backspace);
    s.Press(f + 7, Key::Return);
    s.Text(f + 9, "zz");  // after the submit: nobody's again
    backend.SetScript(s);

    backend.RunFrames(2);
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(field->hint->enabled());
    backend.RunFrames(1);
    EXPECT_TRUE(world.input().textInputRequested());  // the on-screen keyboard's cue
    EXPECT_EQ(world.input().textInputRect(), (Rect{200, 180, 400, 40}));
    backend.RunFrames(2);
    EXPECT_EQ(field->text, "abcdef");
    EXPECT_EQ(field->textComponent->text, "abcdef");
    backend.RunFrames(2);
    EXPECT_EQ(field->text, "abcde");
    EXPECT_EQ(changes, 3);
    backend.RunFrames(4);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(world.input().textInputRequested());
    EXPECT_EQ(field->text, "abcde");
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(endEdits, 1);
}

TEST_F(TextInputTest, APressElsewhereEndsTheEdit) {
    uint64_t f = NextFrame();
    InputScript s;
    Click(s, f, kOnField);
    s.Touch(f + 3, 9, {900, 600}, true).Touch(f + 4, 9, {900, 600}, false);
    Run(s, 3);
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(field->caretVisible());
    Run(3);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endEdits, 1);
    EXPECT_EQ(submits, 0);
    EXPECT_TRUE(field->hint->enabled());  // empty and unfocused: the hint is back
}

TEST_F(TextInputTest, EditsFromCodeStayQuietSoAListenerMayRewriteTheText) {
    // Like a name field that stores its text in capitals.
    field->onValueChanged.AddListener([this] {
        for (char& c : field->text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    });
    EXPECT_TRUE(field->OnTextInput("ada"));
    EXPECT_EQ(field->text, "ADA");
    EXPECT_EQ(changes, 1);
    field->text = "x";
    Run(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field->textComponent->text, "x");

    field->allowedCharacters = "AB";
    field->text.clear();
    EXPECT_TRUE(field->OnTextInput("xAyBz"));
    EXPECT_EQ(field->text, "AB");
    EXPECT_FALSE(field->OnTextInput("xyz"));

    // Backspace held down repeats after a pause.
    field->ActivateInputField();
    field->text = "ABCDEFGHIJKLMNOPQRST";
    uint64_t f = NextFrame();
    InputScript s;
    s.Key(f, Key::Backspace, true).Key(f + 59, Key::Backspace, false);  // about a second
    Run(s, 60);
    // One at the press, then one every 0.05 s from half a second on: about 11, not one per frame (59).
    EXPECT_GT(field->text.size(), 5u);
    EXPECT_LT(field->text.size(), 15u);
}

}  // namespace
}  // namespace mh
