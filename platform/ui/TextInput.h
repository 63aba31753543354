#pragma once
// A single-line text field. A click or tap on it gives it the focus (a press anywhere else takes it
// away); while focused it takes the typed characters, Backspace removes the last one (held, it repeats),
// and Return submits and lets go of the focus (not the Return that gave it the focus, when a keyboard's
// confirm opened the field for typing). Only printable ASCII is taken (the font's letters;
// control characters and anything beyond ASCII are dropped), limited to allowedCharacters when that is
// set, and never more than characterLimit characters. Without leadingSpaces a space typed into the empty
// field is dropped, so a name never starts with spaces and they take none of the limit.
//
// The typed text reaches it through InputState::AddTypedText (the backend's text input events), read by
// the focused field in its Update; OnTextInput takes text directly. While focused it asks for text input
// every frame (InputState::RequestTextInput), which is how a touch screen's keyboard is opened.
//
// Setting `text` from code fires nothing: only edits by the user raise onValueChanged, so a listener may
// rewrite the text (upper-case it) without calling itself.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/Component.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/UiEvent.h"

namespace mh {

class Text;

class TextInput : public Component, public PointerTarget {
public:
    std::string text;
    int characterLimit = 0;         // 0: no limit
    std::string allowedCharacters;  // empty: every printable ASCII character
    bool leadingSpaces = true;
    Text* textComponent = nullptr;  // shows the text (and the caret)
    Text* hint = nullptr;           // shown while the field is empty and not focused
    bool interactable = true;
    float caretBlinkSeconds = 0.5f;  // each half of a blink; 0 keeps the caret steady
    UiEvent onValueChanged;          // after every edit by the user
    UiEvent onSubmit;                // Return
    UiEvent onEndEdit;               // the focus went (Return, or a press elsewhere)

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;
    void Update() override;

    // Typed text: adds each character the field takes, up to the limit. True if the text changed.
    bool OnTextInput(std::string_view utf8);
    void Backspace();
    void Submit();
    void ActivateInputField();
    void DeactivateInputField();
    bool isFocused() const { return focused_; }
    bool IsInteractable() const;
    // The caret shows now (focused, in the lit half of a blink).
    bool caretVisible() const;

    void OnPointerDown(const PointerEvent& event) override;

private:
    bool Accepts(char c) const;
    void ShowText();
    bool focused_ = false;
    double focusTime_ = 0;        // unscaled time the focus came, for the blink
    uint64_t focusFrame_ = 0;     // the frame it came in: a Return that gave the focus does not submit
    double backspaceRepeat_ = 0;  // unscaled time of the next repeat while Backspace is held
};

}  // namespace mh
