/*
 * Holds one world's input state and answers the game's questions about it. A frame starts with
 * BeginFrame, which saves the old state and replays changes that had to wait; then the backend's
 * setters write raw state, and ResolveActions lets the bindings turn it into named actions.
 * Buttons and sticks keep a separate part for each source and are merged only when read. Presses
 * and releases are found by comparing with the saved state, so a second BeginFrame in one frame
 * would lose them. The static Input functions forward to the current world's state.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/input/InputBindings.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {
// The index is the Key value, so a new key needs its name at the same place as in the enum. The
// assertion catches a missing name but not a swapped pair.
constexpr std::string_view kKeyNames[] = {
    "None",      "A",         "B",          "C",           "D",      "E",      "F",      "G",      "H",
    "I",         "J",         "K",          "L",           "M",      "N",      "O",      "P",      "Q",
    "R",         "S",         "T",          "U",           "V",      "W",      "X",      "Y",      "Z",
    "Digit0",    "Digit1",    "Digit2",     "Digit3",      "Digit4", "Digit5", "Digit6", "Digit7", "Digit8",
    "Digit9",    "Up",        "Down",       "Left",        "Right",  "Escape", "Tab",    "Return", "Space",
    "Backspace", "LeftShift", "RightShift", "LeftControl", "Minus",  "F1",     "F2",     "F3",     "F4"};
static_assert(std::size(kKeyNames) == size_t(Key::Count));

const InputState& S() {
    return World::Current().input();
}
}  // namespace

Key KeyFromName(std::string_view name) {
    // Starts at 1 because None is also the answer for an unknown name.
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return Key(i);
    return Key::None;
}

std::string_view KeyName(Key key) {
    return size_t(key) < std::size(kKeyNames) ? kKeyNames[size_t(key)] : "None";
}

void InputState::BeginFrame() {
    // The saved copies must be taken before any change of the new frame, including the queued
    // buttons below; otherwise a queued press would already count as held last frame and
    // GetButtonDown would miss it.
    previousKeys_ = keys_;
    previousMouse_ = mouse_;
    // bindingsLoaded_ is set before this load, so a failed one is not tried again every frame.
    // SetBindings sets the same flag, so bindings given there, even null, keep the default asset
    // from being loaded.
    for (NamedButton& b : buttons_)
        b.previous = b.heldBy;
    // Buttons pressed and released inside one frame keep the release for the next.
    std::vector<PendingButton> pendingButtons;
    // Emptying the member first lets the loop put changes back into it for the next frame while it
    // walks the old list.
    pendingButtons.swap(pendingButtons_);
    for (size_t i = 0; i < pendingButtons.size(); ++i) {
        const PendingButton& p = pendingButtons[i];
        // Once one change of a button waits, the later ones wait behind it, so they keep their order.
        bool waits = false;
        // For a queued press and release of one button by one source, the press is applied now and
        // the release finds it here, so it goes back in the queue. Readers see down in this frame
        // and up in the next.
        for (size_t j = 0; j < i && !waits; ++j)
            waits = pendingButtons[j].name == p.name && pendingButtons[j].source == p.source &&
                    pendingButtons[j].down && !p.down;
        for (const PendingButton& q : pendingButtons_)
            waits = waits || (q.name == p.name && q.source == p.source);
        if (waits)
            pendingButtons_.push_back(p);
        else
            SetButton(p.name, p.down, p.source);
    }
    wheel_ = {};
    typedText_.clear();
    textInputRequested_ = false;
    // Lifted fingers go before the phases are reset, or they would come back as Stationary. The
    // waiting changes are replayed last, so they meet clean phases: a lift held back from the
    // landing frame now finds Stationary and can end the touch.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    std::vector<PendingTouch> pending;
    // The touch calls below look at pendingTouches_ to decide whether to wait, so it must be empty
    // before the replay. A queued lift followed by a new landing ends the finger now and queues
    // the landing again for the next frame.
    pending.swap(pendingTouches_);
    for (const PendingTouch& p : pending) {
        switch (p.change) {
            case TouchChange::Down:
                TouchDown(p.fingerId, p.position);
                break;
            case TouchChange::Move:
                TouchMove(p.fingerId, p.position);
                break;
            case TouchChange::Up:
                TouchUp(p.fingerId, p.position);
                break;
        }
    }
}

// The pointer is good only until touches_ gains or loses an element.
Touch* InputState::FindTouchMutable(int64_t fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

const Touch* InputState::FindTouch(int64_t fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// A change waits for the next frame when the finger already has news this frame that it would overwrite:
// a lift in the landing frame, or a new landing of a finger that lifted this frame. Later changes of that
// finger queue behind it, so they keep their order.
void InputState::TouchDown(int64_t fingerId, Vector2 p) {
    Used(InputDeviceKind::Touch);
    bool queued = std::any_of(pendingTouches_.begin(), pendingTouches_.end(),
                              [&](const PendingTouch& q) { return q.fingerId == fingerId; });
    Touch* t = FindTouchMutable(fingerId);
    // An Ended entry stays in the list until the next BeginFrame. Landing the same finger on top
    // of it would hide the lift from readers, so the landing waits.
    if (queued || (t && t->phase == TouchPhase::Ended)) {
        pendingTouches_.push_back({TouchChange::Down, fingerId, p});
    } else if (t) {
        TouchMove(fingerId, p);
    } else {
        touches_.push_back({fingerId, p, TouchPhase::Began});
    }
}

void InputState::TouchMove(int64_t fingerId, Vector2 p) {
    bool queued = std::any_of(pendingTouches_.begin(), pendingTouches_.end(),
                              [&](const PendingTouch& q) { return q.fingerId == fingerId; });
    if (queued) {
        pendingTouches_.push_back({TouchChange::Move, fingerId, p});
        return;
    }
    Touch* t = FindTouchMutable(fingerId);
    if (!t || t->phase == TouchPhase::Ended) return;
    // A finger that moves in its landing frame stays Began, so the landing is still seen, and only
    // its position changes. A report of the same position does not count as movement.
    if (t->phase != TouchPhase::Began && !(t->position == p)) t->phase = TouchPhase::Moved;
    t->position = p;
}

void InputState::TouchUp(int64_t fingerId, Vector2 p) {
    bool queued = std::any_of(pendingTouches_.begin(), pendingTouches_.end(),
                              [&](const PendingTouch& q) { return q.fingerId == fingerId; });
    Touch* t = FindTouchMutable(fingerId);
    // Ending a touch that is still Began would hide the tap. The lift waits one frame instead, so
    // a tap reads Began, then Ended, then is gone. A lift of an unknown finger with nothing queued
    // is ignored.
    if (queued || (t && t->phase == TouchPhase::Began)) {
        pendingTouches_.push_back({TouchChange::Up, fingerId, p});
    } else if (t && t->phase != TouchPhase::Ended) {
        t->phase = TouchPhase::Ended;
        t->position = p;
    }
}

void InputState::ResolveActions() {
    if (!bindingsLoaded_) {
        bindingsLoaded_ = true;
        std::string why;
        bindings_ = Assets::LoadMutable<InputBindings>(InputBindings::kDefaultPath, &why);
    }
    if (bindings_) bindings_->Apply(*this);
}

void InputState::SetKey(Key key, bool down) {
    // Only a fresh press marks the device as used, so repeated reports of a held key do not take
    // over from a pad or the touch screen. The key indexes the array unchecked and must be below
    // Key::Count.
    if (down && !keys_[size_t(key)]) Used(InputDeviceKind::KeyboardMouse);
    keys_[size_t(key)] = down;
}

void InputState::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtonCount) return;
    if (down) Used(InputDeviceKind::KeyboardMouse);
    mouse_[size_t(button)] = down;
}

void InputState::SetPointerPosition(Vector2 screenPixels) {
    // Backends may report the same position again and again; only a change counts as use of the
    // mouse. pointer_ starts at (0, 0), so a first report of exactly that point is not a movement.
    if (!(screenPixels == pointer_)) {
        pointerHasMoved_ = true;
        pointerAims_ = true;
        Used(InputDeviceKind::KeyboardMouse);
    }
    pointer_ = screenPixels;
}

void InputState::SetGamepad(const GamepadState& state) {
    // Any button, or a stick or trigger clearly pushed, is the player picking up the pad.
    bool active = false;
    for (size_t b = 0; b < state.buttons.size(); ++b)
        active = active || (state.buttons[b] && !pad_.buttons[b]);
    active = active || ApplyDeadZone(state.leftStick).SqrMagnitude() > 0 ||
             ApplyDeadZone(state.rightStick).SqrMagnitude() > 0 || state.leftTrigger >= kTriggerPressed ||
             state.rightTrigger >= kTriggerPressed;
    if (active && state.connected) {
        Used(InputDeviceKind::Gamepad);
        // The right stick takes the aim from the pointer until the pointer moves again.
        if (ApplyDeadZone(state.rightStick).SqrMagnitude() > 0) pointerAims_ = false;
    }
    pad_ = state;
}

void InputState::SetPrimaryDevice(InputDeviceKind kind) {
    primaryDevice_ = kind;
}

bool InputState::touchControlsWanted() const {
    // The platform's own kind decides only until some device has been used.
    InputDeviceKind kind = lastDevice_ == InputDeviceKind::None ? primaryDevice_ : lastDevice_;
    return kind == InputDeviceKind::Touch;
}

// Adds the button if the name is new. The reference is good only until the next new name, since
// the list may then move its elements.
InputState::NamedButton& InputState::ButtonNamed(std::string_view name) {
    for (NamedButton& b : buttons_)
        if (b.name == name) return b;
    buttons_.push_back({std::string(name), 0, 0});
    return buttons_.back();
}

void InputState::SetButton(std::string_view name, bool down, InputSource source) {
    // Keyboard gives bit 1 and Touch bit 4. With both holding, heldBy is 5; when the finger lets
    // go it becomes 1 and the button stays held.
    uint8_t bit = uint8_t(1u << unsigned(source));
    NamedButton& b = ButtonNamed(name);
    if (down && !(b.heldBy & bit)) {
        // The raw setters for keys, mouse and pad record their own use, and script buttons leave
        // the last device alone.
        if (source == InputSource::Touch) Used(InputDeviceKind::Touch);
    }
    b.heldBy = down ? uint8_t(b.heldBy | bit) : uint8_t(b.heldBy & ~bit);
}

void InputState::SetStick(std::string_view name, Vector2 value, InputSource source) {
    NamedStick* stick = nullptr;
    for (NamedStick& s : sticks_)
        if (s.name == name) stick = &s;
    if (!stick) {
        // A centred stick with an unknown name adds nothing, so ActionNames does not list sticks
        // that were never pushed.
        if (value.SqrMagnitude() == 0) return;
        sticks_.push_back({std::string(name), {}});
        stick = &sticks_.back();
    }
    Vector2& slot = stick->bySource[size_t(source)];
    if (value.SqrMagnitude() > 0 && slot.SqrMagnitude() == 0) {
        // Stamped only when the source leaves the centre, so turning a held stick does not make it
        // newer. The count is raised first, which leaves 0 for a source that has never pushed.
        stick->pushedAt[size_t(source)] = ++pushCount_;
        if (source == InputSource::Touch) Used(InputDeviceKind::Touch);
        // A stick that aims takes the aim back from the pointer.
        if (name == "look" && source != InputSource::Mouse) pointerAims_ = false;
    }
    slot = value;
}

void InputState::SetButtonNextFrame(std::string_view name, bool down, InputSource source) {
    pendingButtons_.push_back({std::string(name), down, source});
}

bool InputState::GetButtonFrom(std::string_view name, InputSource source) const {
    const NamedButton* b = FindButton(name);
    // The null test comes first because reading an unknown name does not create it.
    return b && (b->heldBy >> unsigned(source)) & 1u;
}

Vector2 InputState::StickFrom(std::string_view name, InputSource source) const {
    for (const NamedStick& s : sticks_)
        if (s.name == name) return s.bySource[size_t(source)];
    return {};
}

// The views point into the stored names, so use or copy them before another action is added. A
// name used for both a button and a stick appears twice.
std::vector<std::string_view> InputState::ActionNames() const {
    std::vector<std::string_view> names;
    for (const NamedButton& b : buttons_)
        names.push_back(b.name);
    for (const NamedStick& s : sticks_)
        names.push_back(s.name);
    return names;
}

const InputState::NamedButton* InputState::FindButton(std::string_view name) const {
    for (const NamedButton& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

bool InputState::GetButton(std::string_view name) const {
    const NamedButton* b = FindButton(name);
    return b && b->heldBy;
}
bool InputState::GetButtonDown(std::string_view name) const {
    const NamedButton* b = FindButton(name);
    // Compares the merged state, so a pad pressing "fire" while the mouse already holds it is no
    // new press. GetButtonUp likewise waits until the last source lets go.
    return b && b->heldBy && !b->previous;
}
bool InputState::GetButtonUp(std::string_view name) const {
    const NamedButton* b = FindButton(name);
    return b && !b->heldBy && b->previous;
}

Vector2 InputState::Stick(std::string_view name) const {
    for (const NamedStick& s : sticks_) {
        if (s.name != name) continue;
        Vector2 longest{};
        uint32_t longestAt = 0;
        for (size_t i = 0; i < s.bySource.size(); ++i) {
            float length = s.bySource[i].SqrMagnitude(), best = longest.SqrMagnitude();
            // Squared lengths order the same as lengths and need no root. With the keyboard at (1,
            // 0) pushed third and a pad at (0, 1) pushed fifth, the lengths tie and the pad wins
            // by its later stamp.
            if (length > best || (length == best && length > 0 && s.pushedAt[i] > longestAt)) {
                longest = s.bySource[i];
                longestAt = s.pushedAt[i];
            }
        }
        return longest;
    }
    return {};
}

bool Input::GetKey(Key key) {
    return S().GetKey(key);
}
bool Input::GetKeyDown(Key key) {
    return S().GetKeyDown(key);
}
bool Input::GetKeyUp(Key key) {
    return S().GetKeyUp(key);
}
bool Input::GetMouseButton(int b) {
    return S().GetMouseButton(b);
}
bool Input::GetMouseButtonDown(int b) {
    return S().GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b) {
    return S().GetMouseButtonUp(b);
}
Vector2 Input::mousePosition() {
    return S().pointerPosition();
}
Vector2 Input::mouseScrollDelta() {
    return S().wheelDelta();
}
Vector2 Input::Stick(std::string_view name) {
    return S().Stick(name);
}
bool Input::GetButton(std::string_view name) {
    return S().GetButton(name);
}
bool Input::GetButtonDown(std::string_view name) {
    return S().GetButtonDown(name);
}
bool Input::GetButtonUp(std::string_view name) {
    return S().GetButtonUp(name);
}
void Input::SetCursorVisible(bool visible) {
    // Goes to the world directly because S() gives read-only access.
    World::Current().input().SetPointerVisible(visible);
}
bool Input::cursorVisible() {
    return S().pointerVisible();
}
bool Input::pointerAims() {
    return S().pointerAims();
}
bool Input::touchControlsWanted() {
    return S().touchControlsWanted();
}
int Input::touchCount() {
    // Includes fingers that lifted this frame, so the count can be above the number still on the
    // screen.
    return int(S().touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& touches = S().touches();
    // An index out of range gives a default Touch, which reads as finger 0 in phase Began; check
    // touchCount first.
    return index >= 0 && size_t(index) < touches.size() ? touches[size_t(index)] : Touch{};
}
const std::string& Input::inputString() {
    // A reference to the live text, which the next BeginFrame clears; copy it to keep it longer.
    return S().typedText();
}

}  // namespace mh
