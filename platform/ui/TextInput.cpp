/*
 * Moves the focus between text fields and turns typed text and keys into edits of the focused one.
 * Each frame Update refreshes the label, then takes typed text, Backspace and Return in that
 * order, so characters typed in the same frame as Return are part of what is submitted. Edits
 * refresh the label before onValueChanged is raised, so listeners find the two in step.
 */
#include "platform/ui/TextInput.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace mh {

namespace {
// Backspace held down: the first repeat after this long, then one every kRepeatEvery (real seconds).
constexpr double kRepeatAfter = 0.5;
constexpr double kRepeatEvery = 0.05;
}  // namespace

void TextInput::Fields(FieldVisitor& v) {
    v("text", text);
    v("characterLimit", characterLimit);
    v("allowedCharacters", allowedCharacters);
    v("leadingSpaces", leadingSpaces);
    v("textComponent", textComponent);
    v("hint", hint);
    v("interactable", interactable);
    v("caretBlinkSeconds", caretBlinkSeconds);
    v("onValueChanged", onValueChanged.calls);
    v("onSubmit", onSubmit.calls);
    v("onEndEdit", onEndEdit.calls);
    if (characterLimit < 0) v.ReportError("characterLimit", "must be 0 (no limit) or more");
}

void TextInput::OnCreate() {
    onValueChanged.Bind();
    onSubmit.Bind();
    onEndEdit.Bind();
    ShowText();
}

void TextInput::OnDisable() {
    // The focus goes quietly: the field may be going away with its scene, and so may the listeners.
    focused_ = false;
    ReleasePointer();
}

bool TextInput::IsInteractable() const {
    return interactable && GroupsAllowInteraction(entity());
}

bool TextInput::Accepts(char c) const {
    if (c < 32 || c > 126) return false;
    return allowedCharacters.empty() || allowedCharacters.find(c) != std::string::npos;
}

bool TextInput::OnTextInput(std::string_view utf8) {
    bool changed = false;
    for (char c : utf8) {
        // Bytes of characters beyond ASCII are all 0x80 or more, so a whole sequence is skipped.
        if (!Accepts(c) || (c == ' ' && text.empty() && !leadingSpaces)) continue;
        // The limit cuts a longer input short instead of refusing it: with a limit of 3 and "ab"
        // in the field, "cd" adds only the "c".
        if (characterLimit > 0 && text.size() >= size_t(characterLimit)) break;
        text += c;
        changed = true;
    }
    if (changed) {
        ShowText();
        onValueChanged.Invoke();
    }
    return changed;
}

void TextInput::Backspace() {
    if (text.empty()) return;
    text.pop_back();
    ShowText();
    onValueChanged.Invoke();
}

// The field is still focused while the onSubmit listeners run; onEndEdit follows from the
// deactivation, unless a listener has already taken the focus away.
void TextInput::Submit() {
    onSubmit.Invoke();
    DeactivateInputField();
}

void TextInput::ActivateInputField() {
    if (focused_ || !IsInteractable() || !isActiveAndEnabled()) return;
    // The other fields end their edit first, so their onEndEdit listeners run before this field
    // counts as focused.
    for (TextInput* other : world().FindObjectsOfType<TextInput>())
        if (other != this) other->DeactivateInputField();
    focused_ = true;
    focusTime_ = world().time().unscaledTime;
    focusFrame_ = world().time().frameCount;
    ShowText();
}

void TextInput::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the listeners run, so one that calls this method again returns at the check
    // above and onEndEdit is not raised twice.
    focused_ = false;
    ShowText();
    onEndEdit.Invoke();
}

bool TextInput::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkSeconds <= 0) return true;
    double since = world().time().unscaledTime - focusTime_;
    // With 0.5 the cycle is 1 second: 0.3 s after the focus came the caret is lit, at 0.7 s it is
    // dark, at 1.2 s the remainder is 0.2 and it is lit again.
    return std::fmod(since, 2.0 * caretBlinkSeconds) < caretBlinkSeconds;
}

void TextInput::ShowText() {
    if (textComponent) textComponent->text = text;
    if (hint) {
        bool show = text.empty() && !focused_;
        if (hint->enabled() != show) hint->SetEnabled(show);
    }
}

void TextInput::Update() {
    // Code may have set `text` since the last frame, a listener included, and nothing else copies
    // that to the label and the hint.
    ShowText();
    if (!focused_) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    InputState& input = world().input();
    double now = world().time().unscaledTime;
    if (!input.typedText().empty()) OnTextInput(input.typedText());
    if (input.GetKeyDown(Key::Backspace)) {
        Backspace();
        backspaceRepeat_ = now + kRepeatAfter;
    } else if (input.GetKey(Key::Backspace) && now >= backspaceRepeat_) {
        Backspace();
        // Counted from now, not from the time that was due, so a slow frame removes one character
        // and leaves no backlog.
        backspaceRepeat_ = now + kRepeatEvery;
    }
    if (input.GetKeyDown(Key::Return) && world().time().frameCount != focusFrame_) {
        Submit();
        return;
    }
    input.RequestTextInput(FrameOf(entity()).screen());
}

void TextInput::OnPointerDown(const PointerEvent& /*event*/) {
    ActivateInputField();
}

}  // namespace mh
