/*
 * Keeps the input state of a World and answers per-frame questions about it. BeginFrame saves the
 * last state of keys, mouse and buttons so a change can be told from a hold, clears what lasts one
 * frame and replays touch changes that had to wait. It has to run before the frame's new events
 * are fed in, or it would take them for old ones. Touch calls change touches_ at once or queue in
 * pendingTouches_. The static Input functions forward to the current World's state, so they need a
 * current World.
 */
#include "platform/Input.h"

#include <algorithm>

#include "platform/World.h"

namespace mh {

namespace {
// A name's position is its key's value, so the order must follow the Key enum. The assert below
// catches a wrong count, not two swapped names.
constexpr std::string_view kKeyNames[] = {
    "None",      "A",         "B",          "C",          "D",      "E",      "F",      "G",      "H",
    "I",         "J",         "K",          "L",          "M",      "N",      "O",      "P",      "Q",
    "R",         "S",         "T",          "U",          "V",      "W",      "X",      "Y",      "Z",
    "Digit0",    "Digit1",    "Digit2",     "Digit3",     "Digit4", "Digit5", "Digit6", "Digit7", "Digit8",
    "Digit9",    "Up",        "Down",       "Left",       "Right",  "Escape", "Tab",    "Return", "Space",
    "Backspace", "LeftShift", "RightShift", "LeftControl"};
static_assert(std::size(kKeyNames) == size_t(Key::Count));

const InputState& S() {
    return World::Current().input();
}
}  // namespace

Key KeyFromName(std::string_view name) {
    // Starts past "None", which is also the answer for an unknown name. The match is exact, case
    // included.
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return Key(i);
    return Key::None;
}

std::string_view KeyName(Key key) {
    return size_t(key) < std::size(kKeyNames) ? kKeyNames[size_t(key)] : "None";
}

void InputState::BeginFrame() {
    previousKeys_ = keys_;
    previousMouse_ = mouse_;
    for (NamedButton& b : buttons_)
        b.previous = b.down;
    wheel_ = {};
    typedText_.clear();
    textInputRequested_ = false;
    // An ended touch has been visible for its frame and goes now. The rest become Stationary
    // before the replay, so a queued lift no longer meets a finger in its Began phase and can take
    // effect.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    std::vector<PendingTouch> pending;
    // The queue moves to a local first, because the calls below search pendingTouches_ and may
    // push onto it. Down, Up, Down of one finger in a single frame shows Began, then Ended with
    // the last Down queued again, then Began in the third frame.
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

// The pointer leads into touches_, so it holds only until a touch is added or erased.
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
    bool queued = std::any_of(pendingTouches_.begin(), pendingTouches_.end(),
                              [&](const PendingTouch& q) { return q.fingerId == fingerId; });
    Touch* t = FindTouchMutable(fingerId);
    if (queued || (t && t->phase == TouchPhase::Ended)) {
        pendingTouches_.push_back({TouchChange::Down, fingerId, p});
    } else if (t) {
        // A second landing of a finger already down counts as a move, so no finger gets two
        // entries.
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
    // Moves of a finger that is unknown or already lifted are dropped.
    if (!t || t->phase == TouchPhase::Ended) return;
    // A move in the landing frame updates the position but keeps Began, so the landing is still
    // seen.
    if (t->phase != TouchPhase::Began && !(t->position == p)) t->phase = TouchPhase::Moved;
    t->position = p;
}

void InputState::TouchUp(int64_t fingerId, Vector2 p) {
    bool queued = std::any_of(pendingTouches_.begin(), pendingTouches_.end(),
                              [&](const PendingTouch& q) { return q.fingerId == fingerId; });
    Touch* t = FindTouchMutable(fingerId);
    if (queued || (t && t->phase == TouchPhase::Began)) {
        pendingTouches_.push_back({TouchChange::Up, fingerId, p});
    } else if (t && t->phase != TouchPhase::Ended) {
        t->phase = TouchPhase::Ended;
        t->position = p;
    }
}

void InputState::SetButton(std::string_view name, bool down) {
    for (NamedButton& b : buttons_)
        if (b.name == name) {
            b.down = down;
            return;
        }
    // A button exists from its first set on, with previous false: a first set to down reads as
    // pressed this frame.
    buttons_.push_back({std::string(name), down, false});
}

const InputState::NamedButton* InputState::FindButton(std::string_view name) const {
    for (const NamedButton& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

bool InputState::GetButton(std::string_view name) const {
    const NamedButton* b = FindButton(name);
    return b && b->down;
}
bool InputState::GetButtonDown(std::string_view name) const {
    const NamedButton* b = FindButton(name);
    // Compares the latest state with the one at BeginFrame, so a press and release between two
    // frames shows up neither here nor in GetButtonUp.
    return b && b->down && !b->previous;
}
bool InputState::GetButtonUp(std::string_view name) const {
    const NamedButton* b = FindButton(name);
    return b && !b->down && b->previous;
}

Vector2 InputState::Stick(std::string_view name) const {
    auto it = sticks_.find(name);
    return it == sticks_.end() ? Vector2{} : it->second;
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
    // S() gives a const state, so this write fetches the World's input itself.
    World::Current().input().SetPointerVisible(visible);
}
bool Input::cursorVisible() {
    return S().pointerVisible();
}
int Input::touchCount() {
    return int(S().touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& touches = S().touches();
    // An index out of range gives a default Touch. Ended touches are erased and the later ones
    // move up, so follow a finger by fingerId, not by index.
    return index >= 0 && size_t(index) < touches.size() ? touches[size_t(index)] : Touch{};
}
const std::string& Input::inputString() {
    // BeginFrame clears this text; copy it to keep it past the frame.
    return S().typedText();
}

}  // namespace mh
