#pragma once
// Keyboard and gamepad use of an interface: a selection that moves among the controls with the "move"
// stick (arrow keys, WASD, a pad's left stick or d-pad), presses the selected control with "confirm"
// (Return, a pad's A) and goes back with "back" (Escape, a pad's B), which runs onBack (with nothing
// authored or added there, the action is left to whoever else reads it).
//
// The controls are the interactable buttons and text fields below the navigator's entity (scope Subtree),
// or on every root canvas (scope AllCanvases: a menu whose screens are scenes loaded beside it), leaving
// out what lies below another enabled navigator; and whatever implements FocusTarget (a settings row whose
// left and right change its value: the buttons inside such a target are its own, not separate stops). A
// pointer that presses a control, or a text field that takes the focus, selects it too.
//
// A push picks, among the controls whose centre lies that way, those lying across from the selection first
// (sharing some of its width for a push up or down, of its height for one sideways), then the nearest gap
// along the push, with what lies off to the side counting less; held, it repeats. Nothing lies that way:
// the selection stays. Several navigators may be
// enabled at once (a menu and a dialog over it): only the one enabled last answers, and each action is
// answered once a frame, whichever order the components run in.
//
// While a text field takes typing, the move keys type and Return submits: the navigator leaves them to the
// field (also in the frame the field lets go), and "back" only ends the typing.
//
// The focus shows while the player uses a keyboard, a mouse or a pad, and not for touch players: the
// selected button takes its highlighted colour, and the authored highlight (an element pinned by equal
// anchors with its pivot in the middle, usually a frame on a canvas drawn above the controls) is laid over
// the selected control, highlightPadding canvas units larger all round.
//
//   { "type": "FocusNavigator", "fields": { "scope": "Subtree", "firstSelected": "Menu/Play",
//     "highlight": "Focus/Frame", "onBack": [ { "target": "Menu", "operation": "Close" } ] } }

#include <span>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"
#include "platform/ui/UiEvent.h"

namespace mh {

class RectTransform;
class TextInput;

// A control of its own kind that a navigator can select (a component; its entity's rectangle is where it
// is).
class FocusTarget {
public:
    virtual ~FocusTarget() = default;
    // A push while selected, one of (±1, 0) and (0, ±1), y up. True when the target used it (a value
    // stepped); false lets the selection move on.
    virtual bool OnFocusMove(Vector2Int /*direction*/) { return false; }
    virtual void OnFocusConfirm() {}
    // Whether it can be selected now.
    virtual bool IsFocusable() const { return true; }
};

enum class FocusScope : uint8_t { Subtree, AllCanvases };

inline std::span<const EnumName<FocusScope>> EnumNames(FocusScope*) {
    static const EnumName<FocusScope> names[] = {{FocusScope::Subtree, "Subtree"},
                                                 {FocusScope::AllCanvases, "AllCanvases"}};
    return names;
}

class FocusNavigator : public Component {
public:
    // The stick's push that counts as a press of a direction, and how it repeats while held (real
    // seconds, so it works while the game is paused).
    static constexpr float kPush = 0.5f;
    static constexpr double kRepeatAfter = 0.4;
    static constexpr double kRepeatEvery = 0.12;

    FocusScope scope = FocusScope::Subtree;
    // Selected first (each time the navigator is enabled, and whenever the selection is gone); the first
    // control in tree order without it.
    Entity* firstSelected = nullptr;
    RectTransform* highlight = nullptr;
    float highlightPadding = 3;
    UiEvent onBack;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The controls it moves among now, in tree order (buttons, text fields and focus targets).
    std::vector<Component*> Controls() const;
    // The selected control, or null when there is none to select.
    Component* selected() const;
    // Selects a control (one of Controls()); false, and the selection stays, for anything else.
    bool Select(Component* control);
    // Moves as a push in that direction does; false when the selection stayed where it was.
    bool Move(Vector2Int direction);
    // Presses the selected button, opens the selected field for typing, or confirms a focus target.
    void Confirm();
    // Ends typing in a field if one takes it, and otherwise runs onBack.
    void Back();

    // This navigator answers the actions (it is the one enabled last).
    bool IsActive() const;
    // The focus is being shown (active, and the player is not using the touch screen).
    bool focusShown() const { return focusShown_; }
    // The navigator that answers in this world, or null.
    static FocusNavigator* Active(const World& world);
    // Whether a navigator answered the "back" action in this frame (for other readers of the action, so a
    // press closes one thing only).
    static bool BackTakenThisFrame(const World& world);

private:
    bool IsCandidate(const Component& control) const;
    void Collect(Entity& entity, std::vector<Component*>& out) const;
    // The selection, chosen again when it is gone.
    Component* EnsureSelection();
    void ShowFocus(bool shown);
    void PlaceHighlight(Component* control);
    TextInput* TypingField() const;

    Weak<Component> selected_;
    Weak<Component> tinted_;  // the button wearing the focus colour
    Weak<RectTransform> highlight_;
    Vector2Int heldDirection_{};
    double nextRepeat_ = 0;
    bool wasTyping_ = false;
    bool focusShown_ = false;
};

}  // namespace mh
